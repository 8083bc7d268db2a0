// Character properties (Unicode categories, bidirectional classes, a few more), simple
// case mapping, script classes for font fallback, HTML entity names and character-set
// names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tool {

// Property numbers: bit i of the first mask for i < 32, bit i - 32 of the second.
enum char_property : int {
  cp_Mn = 0, cp_Mc, cp_Me, cp_Nd, cp_Nl, cp_No, cp_Zs, cp_Zl, cp_Zp, cp_Cc, cp_Cf,
  cp_supplementary = 11, cp_Co = 12, cp_Cn = 13,
  cp_Lu = 14, cp_Ll, cp_Lt, cp_Lm, cp_Lo, cp_Pc, cp_Pd, cp_Ps, cp_Pe, cp_Po, cp_Sm, cp_Sc, cp_Sk, cp_So,
  cp_bidi_L = 28, cp_bidi_R, cp_bidi_EN, cp_bidi_ES, cp_bidi_ET, cp_bidi_AN, cp_bidi_CS, cp_bidi_B, cp_bidi_S,
  cp_bidi_WS, cp_bidi_ON,
  cp_canonical_decomposition = 39, cp_defined = 46, cp_Pi = 47, cp_Pf = 48, cp_bidi_AL = 49, cp_case_mapped = 50,
};

constexpr uint32_t word_char_mask = 0x7C008;  // Lu Ll Lt Lm Lo Nd
constexpr uint32_t separator_mask = 0x2040;   // Zs Cn

// Cached per code point; safe from any thread.
bool char_has_property(uint32_t cp, uint32_t mask1, uint32_t mask2, uint32_t* out1 = nullptr,
                       uint32_t* out2 = nullptr);
// Computed from the character data directly, without the cache.
void char_property_masks(uint32_t cp, uint32_t mask1, uint32_t mask2, uint32_t* out1, uint32_t* out2);

uint32_t to_lower(uint32_t cp);
uint32_t to_upper(uint32_t cp);
// 1 Cyrillic, 2 Han and full-width, 3 kana, 4 Arabic, 5 Hebrew, 6 Hangul, 7 symbols; else 0.
int script_class(uint32_t cp);

// The code point of an entity reference body (between '&' and ';').
uint32_t html_entity_code(const char* name, size_t length);
size_t html_entity_count();

// The Windows code page of a character-set name, 0 when unknown.
unsigned code_page_of_charset(const char* name, size_t length);
size_t charset_name_count();

}  // namespace tool
