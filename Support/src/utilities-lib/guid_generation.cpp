/*
 * Generates random GUID text. The 16 bytes come from the system's CNG random provider, or from a
 * Mersenne twister seeded by std::random_device if that fails, or stay zero when both fail.
 * Version and variant bits are set only on real random bytes, and GuidText formats the result.
 * With a date, the Windows folder's creation time overwrites the start of the last group.
 * GuidToString formats a given GUID through StringFromCLSID and upper-cases it.
 */
#include "Support/src/utilities-lib/guid_generation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>

#include "Support/src/utilities-lib/guid_text.h"
#include "platform/include/bcrypt.h"
#include "platform/include/kernel32.h"
#include "platform/include/ole32.h"

namespace {

using Bytes = std::array<std::uint8_t, 16>;

// Byte 6 gets high nibble 4 (version 4), and byte 8 gets top bits 10 (variant). For example, 0xFF
// becomes 0x4F at byte 6 and 0xBF at byte 8.
void SetVersionAndVariant(Bytes& bytes) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
}

Bytes SystemRandomBytes() {
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (BCryptOpenAlgorithmProvider(&provider, BCRYPT_RNG_ALGORITHM, nullptr, 0) != 0) {
    throw std::runtime_error("no random-number provider");
  }
  Bytes bytes{};
  const NTSTATUS status = BCryptGenRandom(provider, bytes.data(), static_cast<ULONG>(bytes.size()), 0);
  // The provider is closed before the status is checked, so a failed generation still closes it.
  BCryptCloseAlgorithmProvider(provider, 0);
  if (status != 0) throw std::runtime_error("random-number provider failed");
  return bytes;
}

Bytes TwisterBytes() {
  std::random_device source;
  // The whole twister state of 624 words is seeded.
  std::array<std::uint32_t, std::mt19937::state_size> seed;
  for (auto& word : seed) word = source();
  std::seed_seq sequence(seed.begin(), seed.end());
  std::mt19937 twister(sequence);
  Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t number = twister();
    // Each word is stored low byte first: 0x11223344 gives bytes 44 33 22 11.
    for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(number >> (8 * b));
  }
  return bytes;
}

Bytes RandomGuidBytes() {
  Bytes bytes{};
  try {
    bytes = SystemRandomBytes();
  } catch (const std::exception&) {
    try {
      bytes = TwisterBytes();
    } catch (const std::exception&) {
      // This returns before SetVersionAndVariant so the bytes stay all zero. Setting the bits
      // would hide the failure from FromBytes.
      return Bytes{};  // left as zeros: the text says the generation failed
    }
  }
  SetVersionAndVariant(bytes);
  return bytes;
}

}  // namespace

std::u16string GenerateGuid(bool withDate) {
  const std::u16string text = GuidText::FromBytes(RandomGuidBytes());
  if (!withDate) return text;
  return GuidText::WithStamp(text, GetWindowsFolderCreationTimeText());
}

std::u16string GetWindowsFolderCreationTimeText() {
  char16_t folder[MAX_PATH] = {};
  if (GetWindowsDirectoryW(folder, MAX_PATH) == 0) return {};
  // Unreadable attributes leave a creation time of 0, as the zeroed record says.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(folder, GetFileExInfoStandard, &data);
  // Joins the two 32-bit halves into one FILETIME count.
  const auto fileTime = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) |
                                                  data.ftCreationTime.dwLowDateTime);
  return GuidText::CreationTimeText(fileTime);
}

std::u16string GuidUtil::GuidToString(GUID guid) {
  LPOLESTR raw = nullptr;
  const HRESULT result = StringFromCLSID(guid, &raw);
  // Freed however this function ends.
  const std::unique_ptr<char16_t, void (*)(char16_t*)> owned(raw, [](char16_t* memory) { CoTaskMemFree(memory); });
  if (FAILED(result) || raw == nullptr) return {};
  std::u16string copy(raw);
  for (auto& c : copy) {
    // Only ASCII letters change, which covers the hex digits a to f.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return copy;
}
