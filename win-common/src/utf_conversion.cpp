/*
 * Implements both conversions with MultiByteToWideChar and WideCharToMultiByte, using the UTF-8
 * code page and no flags. Each function first validates its arguments and derives the capacity
 * through Capacity. It then makes one system call and maps a zero result to a status from
 * GetLastError. *count is written only on success.
 */
#include "win-common/src/utf_conversion.h"

#include <algorithm>
#include <climits>

#include "platform/include/kernel32.h"

namespace {

// Must run right after the failing call, before anything else can change the thread's last error.
// Codes not listed map to ConversionFailed.
ConversionStatus StatusOfLastError() {
  switch (GetLastError()) {
    case ERROR_NO_UNICODE_TRANSLATION:
      return ConversionNoTranslation;
    case ERROR_INSUFFICIENT_BUFFER:
      return ConversionBufferTooSmall;
    case ERROR_INVALID_FLAGS:
    case ERROR_INVALID_PARAMETER:
      return ConversionInvalidArgument;
    default:
      return ConversionFailed;
  }
}

// The capacity handed to the system call, or a status that ends the conversion early.
template <typename Output>
ConversionStatus Capacity(const void* input, int inputCount, const Output* output, const unsigned* count,
                          int& capacity) {
  // Rejected before any system call, so *count is left as it was.
  if (input == nullptr || inputCount == 0 || count == nullptr) return ConversionInvalidArgument;
  // Refused up front because a capacity of 0 would turn the system call into a length query.
  if (output != nullptr && *count == 0) return ConversionBufferTooSmall;
  // A capacity beyond what the system call can express is as good as the largest it can.
  capacity = output == nullptr ? 0 : static_cast<int>(std::min<unsigned>(*count, INT_MAX));
  return ConversionOk;
}

}  // namespace

ConversionStatus Utf8ToUtf16(const char* input, int inputCount, char16_t* output, unsigned* count) {
  int capacity = 0;
  if (const auto early = Capacity(input, inputCount, output, count, capacity); early != ConversionOk) return early;
  // When inputCount is -1 the result includes the terminator.
  const int written = MultiByteToWideChar(CP_UTF8, 0, input, inputCount, output, capacity);
  if (written == 0) return StatusOfLastError();
  *count = static_cast<unsigned>(written);
  return ConversionOk;
}

ConversionStatus Utf16ToUtf8(const char16_t* input, int inputCount, char* output, unsigned* count) {
  int capacity = 0;
  if (const auto early = Capacity(input, inputCount, output, count, capacity); early != ConversionOk) return early;
  const int written = WideCharToMultiByte(CP_UTF8, 0, input, inputCount, output, capacity, nullptr, nullptr);
  // Both default-character arguments must be null for the UTF-8 code page, so substitution cannot
  // be detected here.
  if (written == 0) return StatusOfLastError();
  *count = static_cast<unsigned>(written);
  return ConversionOk;
}
