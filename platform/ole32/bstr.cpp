// BSTRs: a four-byte byte count, the UTF-16 characters, a NUL.

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/include/oleauto.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::size_t TextLength(LPCOLESTR text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

// Returns a pointer to the characters, with the byte count stored in the four bytes just before
// it. SysFreeString and SysStringLen step back by kPrefix to reach that count.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
  // Refuses any length whose prefix, bytes and terminator would not fit 32 bits: (4294967295 - 4)
  // / 2 - 1 = 2147483644 is the largest length allowed.
  if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix) / sizeof(char16_t) - 1) return nullptr;
  const std::uint32_t bytes = static_cast<std::uint32_t>(length * sizeof(char16_t));
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(char16_t)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, kPrefix);
  auto* characters = reinterpret_cast<char16_t*>(block + kPrefix);
  // A null text gives a zero-filled string of the requested length.
  if (text != nullptr) {
    std::memcpy(characters, text, bytes);
  } else {
    std::memset(characters, 0, bytes);
  }
  // The terminator lies outside the stored byte count.
  characters[length] = 0;
  return characters;
}

BSTR SysAllocString(LPCOLESTR text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(TextLength(text)));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
  // The length comes from the byte count rather than a NUL scan, so embedded NULs are counted.
  return bytes / sizeof(char16_t);
}
