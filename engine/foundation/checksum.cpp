/*
 * Implements the MD5 digest, a table-driven CRC-32 and integer formatting in any radix. md5_update
 * keeps a byte count and a partly filled 64-byte block in md5_context, running md5_transform on
 * each complete block; md5_final pads, appends the bit length and clears the context. md5 is the
 * one-shot form and md5_hex turns a digest into text. radix_text does the formatting for both
 * integer widths.
 */
#include "engine/foundation/checksum.h"

#include <cstring>

namespace tool {
namespace {

// c must lie in 1..31; every shift taken from r does.
inline uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

void md5_transform(uint32_t state[4], const uint8_t block[64]) {
  static const uint32_t k[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  uint32_t w[16];
  // Message words are read little-endian whatever the host byte order.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
           uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    // Each group of 16 steps has its own mixing function and its own order g for picking message
    // words.
    if (i < 16) f = (b & c) | (~b & d), g = i;
    else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
    else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
    else f = c ^ (b | ~d), g = (7 * i) % 16;
    // Rotates the four registers one place, with only b taking the newly mixed value.
    uint32_t temp = d;
    d = c;
    c = b;
    b = b + rotl(a + f + k[i] + w[g], r[i]);
    a = temp;
  }
  // The block's result is added into the chaining state, not stored over it.
  state[0] += a, state[1] += b, state[2] += c, state[3] += d;
}

template <typename T>
ustring radix_text(T value, int radix, int width, char16_t fill) {
  // A radix outside 2 to 36 gives an empty string, since only 36 digit characters exist.
  if (radix < 2 || radix > 36) return ustring();
  using U = std::make_unsigned_t<T>;
  // The magnitude is negated in the unsigned type, so the most negative value works: -2147483648
  // gives 2147483648 without signed overflow.
  U magnitude = value < 0 ? U(0) - U(value) : U(value);
  char16_t buf[160];
  int n = 0;
  do {
    // Digits are collected least significant first and reversed at the end.
    buf[n++] = char16_t("0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % U(radix)]);
    magnitude /= U(radix);
  } while (magnitude);
  if (width > 150) width = 150;  // callers use a few characters; never overrun
  while (n < width) buf[n++] = fill;
  if (value < 0) buf[n++] = u'-';
  for (int i = 0; i < n / 2; ++i) std::swap(buf[i], buf[n - 1 - i]);
  return ustring(buf, size_t(n));
}

}  // namespace

// Resets to the default member values, which hold the starting state.
void md5_init(md5_context& ctx) { ctx = md5_context(); }

void md5_update(md5_context& ctx, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  // The byte count is split with 29 low bits in count_low and the rest in count_high, so count_low
  // mod 64 is the number of bytes already waiting in block.
  size_t used = ctx.count_low % 64;
  uint64_t total = (uint64_t(ctx.count_high) << 29) + ctx.count_low + length;
  ctx.count_low = uint32_t(total & 0x1FFFFFFF);
  ctx.count_high = uint32_t(total >> 29);
  // First tops up a partly filled block; if it is still short of 64 bytes, the bytes stay there
  // for the next call.
  if (used) {
    size_t take = 64 - used < length ? 64 - used : length;
    std::memcpy(ctx.block + used, p, take);
    p += take;
    length -= take;
    if (used + take < 64) return;
    md5_transform(ctx.state, ctx.block);
  }
  // Whole blocks are hashed straight from the input without copying.
  while (length >= 64) {
    md5_transform(ctx.state, p);
    p += 64;
    length -= 64;
  }
  // The remainder, under 64 bytes, waits at the start of block.
  std::memcpy(ctx.block, p, length);
}

void md5_final(md5_context& ctx, uint8_t out[16]) {
  // The bit count is taken before padding increases the byte count.
  uint64_t bits = ((uint64_t(ctx.count_high) << 29) + ctx.count_low) * 8;
  size_t used = ctx.count_low % 64;
  uint8_t pad[72] = {0x80};
  // Pads to 56 mod 64 so the 8-byte length ends a block. E.g. with 10 bytes waiting, 46 pad bytes;
  // with 60 waiting, 60 pad bytes, spilling into a second block. At most 64 are needed, within
  // pad.
  size_t pad_len = used < 56 ? 56 - used : 120 - used;
  md5_update(ctx, pad, pad_len);
  uint8_t len[8];
  for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (8 * i));
  // After the length the count is a multiple of 64, so every byte has been through md5_transform.
  md5_update(ctx, len, 8);
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = uint8_t(ctx.state[i] >> (8 * b));
  // The state is zeroed too, so a context must go through md5_init before it is used again.
  ctx.count_low = ctx.count_high = 0;
  std::memset(ctx.state, 0, sizeof ctx.state);
  std::memset(ctx.block, 0, sizeof ctx.block);
}

void md5(uint8_t out[16], const void* data, size_t length) {
  // Default member initializers give the starting state, so no md5_init is needed here.
  md5_context ctx;
  md5_update(ctx, data, length);
  md5_final(ctx, out);
}

// Lowercase hex, high nibble first, 32 characters with no terminator.
string md5_hex(const uint8_t d[16]) {
  char text[32];
  for (int i = 0; i < 16; ++i) {
    text[i * 2] = "0123456789abcdef"[d[i] >> 4];
    text[i * 2 + 1] = "0123456789abcdef"[d[i] & 15];
  }
  return string(text, 32);
}

uint32_t crc32(const void* bytes, size_t count) {
  // The table is built once, during initialization of the static on the first call.
  static const auto table = [] {
    struct t {
      uint32_t v[256];
    } r;
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      r.v[i] = c;
    }
    return r;
  }();
  // Starts from all ones and inverts at the end, so zero bytes give 0.
  uint32_t c = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) c = table.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

// Both wrappers share radix_text, differing only in integer width.
ustring int_to_wstring_radix(int32_t value, int radix, int width, char16_t fill) {
  return radix_text(value, radix, width, fill);
}
ustring int64_to_wstring_radix(int64_t value, int radix, int width, char16_t fill) {
  return radix_text(value, radix, width, fill);
}

}  // namespace tool
