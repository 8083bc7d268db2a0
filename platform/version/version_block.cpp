/*
 * Builds a VS_VERSIONINFO block for given file and product versions, and checks a block of that
 * shape before its fixed information is read. Both directions share kKey, kSignature and
 * kValueOffset, so the layout BuildVersionBlock writes with Put is the one FixedFileInfoOffset
 * reads back with Get. Every multi-byte field is little-endian.
 */
#include "platform/version/version_block.h"

#include <cstring>
#include <string_view>

namespace pv::platform {
namespace {

constexpr std::u16string_view kKey = u"VS_VERSION_INFO";
constexpr DWORD kSignature = 0xFEEF04BD;
// Header (3 words) and the key with its terminator, padded to 32 bits.
constexpr std::size_t kValueOffset = (6 + (kKey.size() + 1) * 2 + 3) / 4 * 4;

// Writes the low `size` bytes of value, least significant first: 0x1234 with size 2 gives 0x34
// then 0x12. There is no bounds check, so the vector must already be long enough.
void Put(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// Starts at the highest byte and shifts left, so the bytes 0x34, 0x12 read back as 0x1234.
std::uint32_t Get(std::span<const std::uint8_t> in, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | in[offset + i];
  return value;
}

// Packs two parts per DWORD, the earlier part in the high word: {1, 2, 3, 4} gives 0x00010002 here
// and 0x00030004 from Low.
DWORD High(const FourPartVersion& v) { return (DWORD{v[0]} << 16) | v[1]; }
DWORD Low(const FourPartVersion& v) { return (DWORD{v[2]} << 16) | v[3]; }

}  // namespace

// The value starts at (6 + 16 * 2 + 3) / 4 * 4 = 40: six header bytes, then fifteen key characters
// and the terminator, rounded up to 32 bits.
std::vector<std::uint8_t> BuildVersionBlock(const FourPartVersion& file_version, const FourPartVersion& product_version) {
  const std::size_t length = kValueOffset + sizeof(VS_FIXEDFILEINFO);
  // The block starts zero-filled, so the key's terminator at 36 and the padding at 38 need no
  // writes.
  std::vector<std::uint8_t> block(length, 0);
  // Put keeps only the low two bytes of the total length.
  Put(block, 0, static_cast<std::uint32_t>(length), 2);
  Put(block, 2, sizeof(VS_FIXEDFILEINFO), 2);
  Put(block, 4, 0, 2);  // binary value
  for (std::size_t i = 0; i < kKey.size(); ++i) Put(block, 6 + 2 * i, kKey[i], 2);
  const DWORD fields[13] = {kSignature,
                            0x00010000,  // structure version 1.0
                            High(file_version),
                            Low(file_version),
                            High(product_version),
                            Low(product_version),
                            0x3F,     // all file flags are meaningful
                            0,        // a release build: no flags set
                            0x40004,  // VOS_NT_WINDOWS32
                            1,        // VFT_APP
                            0,
                            0,
                            0};
  for (int i = 0; i < 13; ++i) Put(block, kValueOffset + 4 * i, fields[i], 4);
  return block;
}

// Each check runs before the read it guards. The size test keeps every Get inside the span. The
// declared length must lie between the needed size and the span. The key is compared including its
// zero terminator. The padding bytes are not checked.
std::optional<std::size_t> FixedFileInfoOffset(std::span<const std::uint8_t> block) {
  const std::size_t needed = kValueOffset + sizeof(VS_FIXEDFILEINFO);
  if (block.size() < needed) return std::nullopt;
  const std::size_t length = Get(block, 0, 2);
  if (length < needed || length > block.size()) return std::nullopt;
  if (Get(block, 2, 2) != sizeof(VS_FIXEDFILEINFO)) return std::nullopt;
  for (std::size_t i = 0; i <= kKey.size(); ++i) {
    const char16_t expected = i < kKey.size() ? kKey[i] : u'\0';
    if (Get(block, 6 + 2 * i, 2) != expected) return std::nullopt;
  }
  if (Get(block, kValueOffset, 4) != kSignature) return std::nullopt;
  return kValueOffset;
}

}  // namespace pv::platform
