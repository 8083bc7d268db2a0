// MD5 digests, CRC-32 and integer text in any radix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/string.h"

namespace tool {

struct md5_context {
  uint32_t count_low = 0, count_high = 0;
  uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint8_t block[64] = {};
};

void md5_init(md5_context& ctx);
void md5_update(md5_context& ctx, const void* data, size_t length);
// Writes the digest and zero-fills the context.
void md5_final(md5_context& ctx, uint8_t out[16]);
void md5(uint8_t out[16], const void* data, size_t length);
string md5_hex(const uint8_t digest[16]);

uint32_t crc32(const void* bytes, size_t count);

// Digits of the magnitude, padded with `fill` to `width`, the sign in front.
ustring int_to_wstring_radix(int32_t value, int radix, int width = 0, char16_t fill = u'0');
ustring int64_to_wstring_radix(int64_t value, int radix, int width = 0, char16_t fill = u'0');

}  // namespace tool
