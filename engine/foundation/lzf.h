// The LZF codec of the engine's resource archives.
#pragma once

#include <cstddef>

#include "engine/foundation/array.h"

namespace tool {

// Bytes written to `out`, or 0 when the output is too small or the data is corrupt.
size_t lzf_decompress(const void* in, size_t in_length, void* out, size_t out_capacity);
// The compressed bytes, or an empty array when compressing would not make them smaller.
array<unsigned char> lzf_compress(const unsigned char* in, size_t in_length);

}  // namespace tool
