/*
 * Wraps the LZF library for size_t lengths. Sizes its unsigned lengths cannot hold are refused.
 */
#include "engine/foundation/lzf.h"

#include <climits>

#include <lzf.h>

namespace tool {

size_t lzf_decompress(const void* in, size_t in_length, void* out, size_t out_capacity) {
  if (!in || !out || in_length == 0 || out_capacity == 0) return 0;
  // The library takes unsigned lengths, so larger sizes are refused instead of being cut short.
  if (in_length > UINT_MAX || out_capacity > UINT_MAX) return 0;
  return ::lzf_decompress(in, unsigned(in_length), out, unsigned(out_capacity));
}

array<unsigned char> lzf_compress(const unsigned char* in, size_t in_length) {
  array<unsigned char> out;
  if (!in || in_length < 2 || in_length > size_t(INT_MAX)) return out;
  // The output has one byte less than the input, so a result comes back only when it is strictly
  // smaller. When the data does not fit, the library returns 0, which empties the array.
  if (!out.size(int(in_length - 1))) return out;
  unsigned written = ::lzf_compress(in, unsigned(in_length), out.head(), unsigned(in_length - 1));
  out.size(int(written));  // 0 when it did not fit
  return out;
}

}  // namespace tool
