#pragma once

// Status-returning conversions between UTF-8 and UTF-16 over the system's code-page
// functions (malformed input is substituted, not refused). Used in two passes: first
// without an output buffer to learn the length, then with a buffer of that length.
//
// On entry *count is the output capacity (units or bytes) when `output` is given; on
// success it is the number written, or needed when `output` is null. An input count of -1
// means NUL-terminated input, and the terminator is counted. On failure *count is left as
// it was.

#include "platform/include/win_types.h"

enum ConversionStatus : int {
  ConversionOk = 0,
  ConversionFailed = 1,           // any other failure of the system call
  ConversionInvalidArgument = 3,  // no input, input count 0, no count pointer, or bad flags or parameters
  ConversionBufferTooSmall = 8,   // a buffer of capacity 0, or one too small for the result
  ConversionNoTranslation = 9,    // the input holds no valid text
};

ConversionStatus Utf8ToUtf16(const char* input, int inputCount, char16_t* output, unsigned* count);
ConversionStatus Utf16ToUtf8(const char16_t* input, int inputCount, char* output, unsigned* count);
