#pragma once

// English texts for Windows error codes, whatever the user's language. Callers show a code
// as its decimal number and, for a code other than 0, let these replace it:
//
//   std::string text = std::to_string(code);
//   if (code != 0) GetSystemErrorText(code, text);

#include <cstdint>
#include <string>

#include "platform/include/win_types.h"

// The built-in text of a common file or Windows Installer code, "" for any other code.
std::string FileErrorText(DWORD code);

// Replaces `text` with the system's English (US) message for `code`, trimmed of blanks,
// tabs and line ends at both ends, or else with the built-in text, and returns true;
// returns false and leaves `text` as it was when neither knows the code.
bool GetSystemErrorText(DWORD code, std::string& text);
bool GetSystemErrorTextW(DWORD code, std::u16string& text, LANGID language);
