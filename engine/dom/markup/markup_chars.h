// Character classes of the markup dialect. Letters and digits are the Unicode ones of the
// engine's own tables (never the C library's, whose answers depend on the locale).
#pragma once

#include "engine/foundation/char_props.h"

namespace html::markup_chars {

// Exactly tab, LF, form feed, CR and space.
inline bool is_space(char16_t c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D; }

inline bool is_letter(char16_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  constexpr uint32_t letters = 0x7C000;  // Lu Ll Lt Lm Lo
  return tool::char_has_property(c, letters, 0);
}

inline bool is_alnum(char16_t c) {
  if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9');
  return tool::char_has_property(c, tool::word_char_mask, 0);
}

// Names of entities and ENTITY declarations.
inline bool is_name_char(char16_t c) { return is_alnum(c) || c == '.' || c == '-' || c == '_' || c == ':'; }

inline char16_t fold(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
  return char16_t(tool::to_lower(c));
}

}  // namespace html::markup_chars
