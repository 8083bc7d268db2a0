#include "engine/view/input/decoders.h"

#include "engine/foundation/text_scan.h"
#include "engine/view/input/code_pages.h"

namespace html {
namespace {

constexpr uint32_t malformed = '?';

bool is_high_surrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

template <bool big_endian>
uint32_t unit_at(const char* p) {
  auto b0 = static_cast<unsigned char>(p[0]), b1 = static_cast<unsigned char>(p[1]);
  return big_endian ? uint32_t(b0) << 8 | b1 : uint32_t(b1) << 8 | b0;
}

template <bool big_endian>
uint32_t decode_utf16(tool::chars& bytes) {
  size_t units = bytes.length / 2;
  bytes.length = units * 2;  // an odd last byte has no unit
  if (!units) return 0;
  uint32_t u = unit_at<big_endian>(bytes.start);
  bytes.advance(2);
  if (!is_high_surrogate(u)) return u;
  if (units == 1) return 0;  // a high surrogate that is the last unit
  uint32_t v = unit_at<big_endian>(bytes.start);
  // A high surrogate without its low half stays a lone unit; the unit after it is read
  // next instead of being folded into a wrong character.
  if (!is_low_surrogate(v)) return u;
  bytes.advance(2);
  return 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
}

}  // namespace

uint32_t decode_utf8_char(unsigned, tool::chars& bytes) {
  size_t before = bytes.length;
  uint32_t cp = tool::pop_utf8_code_point(bytes);
  size_t used = before - bytes.length;
  // Overlong forms and values beyond Unicode are malformed too: an overlong zero would end
  // the input, an overlong '<' would open a tag, and a value above U+10FFFF has no UTF-16.
  if ((used == 2 && cp < 0x80) || (used == 3 && cp < 0x800) || (used == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return malformed;
  return cp;
}

uint32_t decode_utf16_char(unsigned, tool::chars& bytes) { return decode_utf16<false>(bytes); }

uint32_t decode_utf16be_char(unsigned, tool::chars& bytes) { return decode_utf16<true>(bytes); }

uint32_t decode_sbcs_char(unsigned code_page, tool::chars& bytes) {
  if (bytes.empty()) return 0;
  auto byte = static_cast<unsigned char>(bytes.start[0]);
  bytes.advance(1);
  int32_t c = code_pages::single_byte_char(code_page, byte);
  return c < 0 ? byte : uint32_t(c);
}

uint32_t decode_mbcs_char(unsigned code_page, tool::chars& bytes) {
  if (bytes.empty()) return 0;
  auto first = static_cast<unsigned char>(bytes.start[0]);
  // ASCII is itself in the ANSI code page (UTF-8 here): the common case needs no lookup.
  if (first < 0x80 && (code_page == code_pages::ansi || code_page == code_pages::utf8)) {
    bytes.advance(1);
    return first;
  }
  uint32_t cp = 0;
  size_t used = 0;
  tool::chars head(bytes.start, bytes.length < 6 ? bytes.length : 6);
  if (!code_pages::decode_first(code_page, head, cp, used)) {
    bytes.advance(1);
    return first;
  }
  bytes.advance(used);
  return cp;
}

decoder decoder_for_code_page(unsigned code_page) {
  switch (code_page) {
    case code_pages::utf8: return decode_utf8_char;
    case code_pages::utf16:
    case 1200: return decode_utf16_char;
    case code_pages::utf16be: return decode_utf16be_char;
    default: return code_pages::max_char_size(code_page) == 1 ? decode_sbcs_char : decode_mbcs_char;
  }
}

}  // namespace html
