#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/include/kernel32.h"
#include "platform/kernel32/local_memory.h"
#include "platform/kernel32/system_messages.h"

namespace {

// The languages the machine's system messages answer to: it is an English (United States)
// installation, so the neutral, user-default and system-default choices give English too.
bool HasMessagesIn(DWORD language_id) {
  return language_id == 0 ||
         language_id == MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) ||
         language_id == MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT) ||
         language_id == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

// The system message for a FormatMessage call, or nullopt with the last error set. Only
// system messages are provided; messages from a string or another module, and reflowing
// to a maximum width, are refused rather than answered wrongly. The system texts carry no
// inserts, so FORMAT_MESSAGE_IGNORE_INSERTS changes nothing.
std::optional<std::string_view> LookUp(DWORD flags, DWORD message_id, DWORD language_id) {
  const DWORD source = flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM);
  if (source != FORMAT_MESSAGE_FROM_SYSTEM || (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  if (!HasMessagesIn(language_id)) {
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return std::nullopt;
  }
  const auto text = pv::platform::SystemMessage(message_id);
  if (!text) SetLastError(ERROR_MR_MID_NOT_FOUND);
  return text;
}

// Hands the text out in the caller's buffer or, with FORMAT_MESSAGE_ALLOCATE_BUFFER, in
// local memory whose address goes where `buffer` points (at least `size` units).
template <typename Char>
DWORD Deliver(DWORD flags, const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t units = std::max<std::size_t>(text.size() + 1, size);
  Char* target = buffer;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    target = static_cast<Char*>(pv::platform::LocalAllocate(units * sizeof(Char)));
    if (target == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    *reinterpret_cast<Char**>(buffer) = target;
  } else if (size < text.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), target);
  target[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD message_id, DWORD language_id, LPWSTR buffer, DWORD size, void*) {
  const auto text = LookUp(flags, message_id, language_id);
  if (!text) return 0;
  // The texts are ASCII.
  return Deliver(flags, std::u16string(text->begin(), text->end()), buffer, size);
}

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size, void*) {
  const auto text = LookUp(flags, message_id, language_id);
  if (!text) return 0;
  return Deliver(flags, std::string(*text), buffer, size);
}
