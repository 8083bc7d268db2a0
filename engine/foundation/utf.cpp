// UTF-8 and UTF-16 conversions.
#include <cstdint>

#include "engine/foundation/string.h"

namespace tool {

bool utf8_decode(slice<char> bytes, array<char16_t>& out, bool stop_on_error) {
  if (bytes.length == 0) return true;
  // Each input byte yields at most one UTF-16 unit, since a 4-byte sequence gives only two. So the
  // bytes' length is enough room to reserve.
  out.reserve(out.length() + int(bytes.length));
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.start);
  size_t n = bytes.length, i = 0;
  bool error = false;
  // Continuation bytes are consumed whether or not they are valid.
  auto cont = [&]() -> uint32_t {
    if (i < n && (p[i] & 0xC0) == 0x80) return p[i++] & 0x3F;
    error = true;
    if (i < n) ++i;
    return 0;
  };
  while (i < n) {
    uint32_t b = p[i++];
    // A lead byte from 0x80 to 0xBF, or one of 0xF8 and above, only sets error and adds no unit.
    if (b < 0x80) {
      out.push(char16_t(b));
    } else if ((b & 0xE0) == 0xC0) {
      uint32_t c1 = cont();
      out.push(char16_t(((b & 0x1F) << 6) | c1));
    } else if ((b & 0xF0) == 0xE0) {
      uint32_t c1 = cont();
      uint32_t c2 = cont();
      // The lead byte is not masked here. Its prefix bits land above bit 15, so the cast to
      // char16_t drops them.
      out.push(char16_t((b << 12) | (c1 << 6) | c2));
      // The mark is removed only when it is the single unit in out, which means it was the first
      // thing decoded into an empty array.
      if (out.length() == 1 && out[0] == 0xFEFF) out.clear();  // leading byte-order mark
    } else if ((b & 0xF8) == 0xF0) {
      uint32_t c1 = cont(), c2 = cont(), c3 = cont();
      uint32_t cp = ((b & 7) << 18) | (c1 << 12) | (c2 << 6) | c3;
      if (cp < 0x10000) {
        // An overlong form would otherwise underflow into a bogus pair.
        out.push(char16_t(cp));
        error = true;
      } else {
        // Builds a surrogate pair from a code point. For example, U+1F600 minus 0x10000 is 0xF600,
        // which gives the pair 0xD83D and 0xDE00.
        out.push(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
        out.push(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      }
    } else {
      error = true;
    }
    // With stop_on_error set, the unit for the bad sequence has already been pushed before false
    // is returned.
    if (stop_on_error && error) return false;
  }
  return !error;
}

void utf8_encode(slice<char16_t> units, array<char>& out, bool with_bom) {
  if (with_bom) out.push_n("\xEF\xBB\xBF", 3);
  // Three bytes per unit is enough room, because a surrogate pair is two units and needs only four
  // bytes.
  out.reserve(out.length() + int(units.length) * 3);
  for (size_t i = 0; i < units.length; ++i) {
    uint32_t u = units.start[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.length && units.start[i + 1] >= 0xDC00 &&
        units.start[i + 1] <= 0xDFFF) {
      uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (units.start[++i] - 0xDC00);
      char b[4] = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
                   char(0x80 | (cp & 0x3F))};
      out.push_n(b, 4);
    } else if (u < 0x80) {
      out.push(char(u));
    } else if (u < 0x800) {
      char b[2] = {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
      out.push_n(b, 2);
    } else {
      char b[3] = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)), char(0x80 | (u & 0x3F))};
      out.push_n(b, 3);
    }
  }
}

ustring from_utf8(slice<char> bytes) {
  array<char16_t> units;
  utf8_decode(bytes, units, false);
  return ustring(units.head(), size_t(units.length()));
}

string to_utf8(const ustring& s, bool with_bom) {
  array<char> bytes;
  utf8_encode(s.to_slice(), bytes, with_bom);
  return string(bytes.head(), size_t(bytes.length()));
}

int encode_utf16(uint32_t cp, char16_t out[2]) {
  if (cp < 0x10000) {
    out[0] = char16_t(cp);
    return 1;
  }
  if (cp > 0x10FFFE) return 0;
  // 0xD7C0 is 0xD800 minus (0x10000 >> 10), which folds the subtraction into one step. For
  // example, 0x1F600 >> 10 is 0x7D, and 0x7D plus 0xD7C0 gives 0xD83D.
  out[0] = char16_t((cp >> 10) + 0xD7C0);
  out[1] = char16_t(0xDC00 + (cp & 0x3FF));
  return 2;
}

// Strict decoding as the system's UTF-8 code page does it: every malformed sequence
// (bad lead, missing or bad continuation, overlong, surrogate, above U+10FFFF) is U+FFFD.
ustring from_ansi(slice<char> text) {
  array<char16_t> out;
  out.reserve(int(text.length));
  const auto* p = reinterpret_cast<const unsigned char*>(text.start);
  size_t n = text.length, i = 0;
  while (i < n) {
    uint32_t b = p[i];
    int need = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (need < 0) {
      out.push(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = need == 0 ? b : need == 1 ? (b & 0x1F) : need == 2 ? (b & 0x0F) : (b & 0x07);
    size_t k = 1;
    for (; k <= size_t(need); ++k) {
      // Stops at the first byte that is not a continuation, so k counts the lead byte plus the
      // continuations that were accepted.
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) break;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    static const uint32_t min_of[] = {0, 0x80, 0x800, 0x10000};
    // Example: "\xC0\x80" decodes to 0, which is below 0x80, so it gives one U+FFFD for both
    // bytes. For "\xE2\x82A", k stops at 2, so one U+FFFD covers two bytes and 'A' is read on the
    // next pass.
    if (k <= size_t(need) || cp < min_of[need] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out.push(0xFFFD);
      i += k;  // the bytes that belonged to the broken sequence
      continue;
    }
    i += k;
    char16_t u[2];
    out.push_n(u, encode_utf16(cp, u));
  }
  return ustring(out.head(), size_t(out.length()));
}

string to_ansi(slice<char16_t> text) {
  array<char16_t> fixed;
  // The input is copied so that lone surrogates can be replaced without touching the caller's
  // text.
  fixed.assign(text);
  // Lone surrogates cannot be written in UTF-8; the system conversion writes U+FFFD.
  for (int i = 0; i < fixed.length(); ++i) {
    char16_t u = fixed[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < fixed.length() && fixed[i + 1] >= 0xDC00 && fixed[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      fixed[i] = 0xFFFD;
    }
  }
  array<char> bytes;
  utf8_encode(fixed.to_slice(), bytes, false);
  return string(bytes.head(), size_t(bytes.length()));
}

}  // namespace tool
