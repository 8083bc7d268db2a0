#pragma once

#include <string>

class _com_error;

// The text a log line shows for a caught COM error, in UTF-8: the description of its error
// information when that has one, else the system's message for its HRESULT; empty when
// neither can be had.
std::string ComErrorText(const _com_error& error);
