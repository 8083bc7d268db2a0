// The character decoders of the markup input stream: each takes one character off the
// front of a byte range (moving its start, shrinking its length) and answers its code
// point, which may lie above U+FFFF; 0 at the end of the range or for a zero character.
#pragma once

#include <cstdint>

#include "engine/foundation/slice.h"

namespace html {

using decoder = uint32_t (*)(unsigned code_page, tool::chars& bytes);

// UTF-8; a malformed sequence reads '?' with the bytes read so far consumed. The code page
// is ignored.
uint32_t decode_utf8_char(unsigned code_page, tool::chars& bytes);
// UTF-16 little-endian; an odd last byte is dropped. The code page is ignored.
uint32_t decode_utf16_char(unsigned code_page, tool::chars& bytes);
// UTF-16 big-endian, the same otherwise.
uint32_t decode_utf16be_char(unsigned code_page, tool::chars& bytes);
// One byte of a single-byte code page; a byte the code page has no character for reads as
// its own value.
uint32_t decode_sbcs_char(unsigned code_page, tool::chars& bytes);
// One character of up to 6 bytes of any code page (0: the system's ANSI code page);
// bytes that start no character read as the first byte's value, one byte consumed.
uint32_t decode_mbcs_char(unsigned code_page, tool::chars& bytes);

// The decoder that reads a code page: UTF-8, UTF-16 (either order), else the single-byte
// decoder when the code page's characters are one byte long, else the multi-byte one.
decoder decoder_for_code_page(unsigned code_page);

}  // namespace html
