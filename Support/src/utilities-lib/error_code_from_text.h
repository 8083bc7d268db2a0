#pragma once

#include <cstdint>
#include <string>

// The Windows error code an error message names: the codes of the names
// "ERROR_CREATE_FAILED", "ERROR_INVALID_PARAMETER" and "ERROR_OPEN_FAILED" (checked in
// this order, before any number), else the first run of decimal digits when it fits a
// signed 32-bit number; 0 when there is none.
std::int32_t ParseErrorCode(const std::u16string& message);
