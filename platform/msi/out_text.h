#pragma once

// Hands a text value to a caller's buffer by the rules the Windows Installer's string
// getters share (MsiGetProductInfoW, MsiRecordGetString*):
// - no buffer: the length (in units, without the terminator) goes to *size when given;
// - a buffer without size: ERROR_INVALID_PARAMETER;
// - *size units not enough for value and terminator: as much as fits, terminated,
//   *size = the length, ERROR_MORE_DATA;
// - otherwise the value and terminator, *size = the length, ERROR_SUCCESS.

#include <algorithm>
#include <string_view>

#include "platform/include/win_types.h"
#include "platform/include/winerror.h"

namespace pv::platform {

template <typename Char>
UINT CopyOutText(std::basic_string_view<Char> value, Char* buffer, DWORD* size) {
  const auto length = static_cast<DWORD>(value.size());
  if (!buffer) {
    if (size) *size = length;
    return ERROR_SUCCESS;
  }
  if (!size) return ERROR_INVALID_PARAMETER;
  const DWORD capacity = *size;
  *size = length;
  if (capacity > length) {
    std::copy(value.begin(), value.end(), buffer);
    buffer[length] = Char(0);
    return ERROR_SUCCESS;
  }
  if (capacity > 0) {
    std::copy_n(value.begin(), capacity - 1, buffer);
    buffer[capacity - 1] = Char(0);
  }
  return ERROR_MORE_DATA;
}

}  // namespace pv::platform
