// Windows code pages as the engine's input decoders see them: the longest character of a
// code page and the decoding of one character. The system's ANSI code page (0) is UTF-8
// on this machine; every other code page is converted through ICU.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/slice.h"

namespace html::code_pages {

inline constexpr unsigned ansi = 0;
inline constexpr unsigned utf8 = 65001;
// The engine's own numbers for UTF-16, little- and big-endian.
inline constexpr unsigned utf16 = 65002;
inline constexpr unsigned utf16be = 1201;

// The maximum character size in bytes; 0 when the code page is not known.
int max_char_size(unsigned code_page);

// Decodes the character at the start of `bytes`. False when the bytes do not start with a
// whole, valid and mapped character of the code page (or the code page is not known);
// otherwise the code point and the number of bytes it took (at least one).
bool decode_first(unsigned code_page, tool::chars bytes, uint32_t& code_point, size_t& byte_count);

// The character of one byte in a single-byte code page, or -1 when the byte has none.
// Answered from a table built once per code page.
int32_t single_byte_char(unsigned code_page, unsigned char byte);

}  // namespace html::code_pages
