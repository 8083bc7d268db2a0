/*
 * Converts between UTF-8 and UTF-16, and upper-cases single UTF-16 units through ICU's u_toupper
 * so that names compare the way Windows compares them. Both converters turn each ill-formed unit
 * or byte into U+FFFD and go on with the next one, so conversion never fails and never stops
 * early. Upcase and both EqualsIgnoreCase overloads are built on UpcaseUnit. The UTF-8 overload
 * converts both sides with ToUtf16 before comparing them.
 */
#include "platform/machine/text.h"

#include <unicode/uchar.h>

namespace pv::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// The caller must pass at most U+10FFFF. For example, U+00E9 gives 0xC0|(0xE9>>6)=C3 and then
// 0x80|(0xE9&0x3F)=A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// For example, U+1F600 minus 0x10000 is 0xF600, which gives 0xD800|0x3D=D83D and then
// 0xDC00|0x200=DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // Each unit gives at least one byte, so the input size is a lower bound on the output size.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A high surrogate counts as a pair only when a low surrogate follows it. Both units are then
    // consumed as one code point.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The sequence length comes from the lead byte's top bits: 0xxxxxxx, 110xxxxx, 1110xxxx or
    // 11110xxx. A stray continuation byte, or F8 and above, gives length 0, which marks the byte
    // as invalid.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // A sequence that runs past the end of the text is invalid as a whole. For example, "\xE2\x82"
    // gives U+FFFD for E2, and then another U+FFFD for the lone 82.
    bool valid = length != 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by the length. For example, C0 AF decodes to 0x2F, which is below 0x80,
    // so it is rejected as overlong. F4 90 80 80 decodes to 0x110000, which is past the maximum.
    valid = valid && c >= kMinimum[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (valid) {
      AppendUtf16(out, c);
      i += length;
    } else {
      out += static_cast<char16_t>(kReplacement);
      // Only the lead byte is consumed, so each later byte of a bad sequence is judged again and
      // may add its own U+FFFD.
      ++i;
    }
  }
  return out;
}

char16_t UpcaseUnit(char16_t unit) {
  // ASCII is handled directly without calling ICU. Surrogates have no case and are returned
  // unchanged.
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? unit - 32 : unit;
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const UChar32 upper = u_toupper(unit);
  // A unit whose capital lies outside the BMP compares as itself, as one unit cannot hold it.
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

std::u16string Upcase(std::u16string_view text) {
  std::u16string out(text);
  for (auto& unit : out) unit = UpcaseUnit(unit);
  return out;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  // Case is folded unit by unit, so strings of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // UpcaseUnit is only called when the two units differ.
    if (a[i] != b[i] && UpcaseUnit(a[i]) != UpcaseUnit(b[i])) return false;
  }
  return true;
}

bool EqualsIgnoreCase(std::string_view a_utf8, std::string_view b_utf8) {
  // Byte-equal strings match without any conversion. Otherwise each ill-formed byte has already
  // become U+FFFD, so "\xFF" and "\xFE" compare equal.
  return a_utf8 == b_utf8 || EqualsIgnoreCase(ToUtf16(a_utf8), ToUtf16(b_utf8));
}

}  // namespace pv::platform
