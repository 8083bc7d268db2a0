// The property data comes from ICU's copy of the Unicode Character Database.
#include "engine/foundation/char_props.h"

#include <unicode/uchar.h>

#include <mutex>
#include <utility>

#include "engine/foundation/hash_table.h"

namespace tool {
namespace {

// Maps an ICU general category to its property bit number; a category with no case here gives -1,
// which set_bit ignores.
int category_property(int8_t type) {
  switch (type) {
    case U_NON_SPACING_MARK: return cp_Mn;
    case U_COMBINING_SPACING_MARK: return cp_Mc;
    case U_ENCLOSING_MARK: return cp_Me;
    case U_DECIMAL_DIGIT_NUMBER: return cp_Nd;
    case U_LETTER_NUMBER: return cp_Nl;
    case U_OTHER_NUMBER: return cp_No;
    case U_SPACE_SEPARATOR: return cp_Zs;
    case U_LINE_SEPARATOR: return cp_Zl;
    case U_PARAGRAPH_SEPARATOR: return cp_Zp;
    case U_CONTROL_CHAR: return cp_Cc;
    case U_FORMAT_CHAR: return cp_Cf;
    case U_PRIVATE_USE_CHAR: return cp_Co;
    case U_UPPERCASE_LETTER: return cp_Lu;
    case U_LOWERCASE_LETTER: return cp_Ll;
    case U_TITLECASE_LETTER: return cp_Lt;
    case U_MODIFIER_LETTER: return cp_Lm;
    case U_OTHER_LETTER: return cp_Lo;
    case U_CONNECTOR_PUNCTUATION: return cp_Pc;
    case U_DASH_PUNCTUATION: return cp_Pd;
    case U_START_PUNCTUATION: return cp_Ps;
    case U_END_PUNCTUATION: return cp_Pe;
    case U_OTHER_PUNCTUATION: return cp_Po;
    case U_MATH_SYMBOL: return cp_Sm;
    case U_CURRENCY_SYMBOL: return cp_Sc;
    case U_MODIFIER_SYMBOL: return cp_Sk;
    case U_OTHER_SYMBOL: return cp_So;
    case U_INITIAL_PUNCTUATION: return cp_Pi;
    case U_FINAL_PUNCTUATION: return cp_Pf;
    default: return -1;  // unassigned and surrogates carry no category property
  }
}

// Same for the bidirectional class: only the twelve classes listed have a bit, every other class
// gives -1.
int bidi_property(UCharDirection d) {
  switch (d) {
    case U_LEFT_TO_RIGHT: return cp_bidi_L;
    case U_RIGHT_TO_LEFT: return cp_bidi_R;
    case U_EUROPEAN_NUMBER: return cp_bidi_EN;
    case U_EUROPEAN_NUMBER_SEPARATOR: return cp_bidi_ES;
    case U_EUROPEAN_NUMBER_TERMINATOR: return cp_bidi_ET;
    case U_ARABIC_NUMBER: return cp_bidi_AN;
    case U_COMMON_NUMBER_SEPARATOR: return cp_bidi_CS;
    case U_BLOCK_SEPARATOR: return cp_bidi_B;
    case U_SEGMENT_SEPARATOR: return cp_bidi_S;
    case U_WHITE_SPACE_NEUTRAL: return cp_bidi_WS;
    case U_OTHER_NEUTRAL: return cp_bidi_ON;
    case U_RIGHT_TO_LEFT_ARABIC: return cp_bidi_AL;
    default: return -1;
  }
}

// Property numbers 0 to 63 address one 64-bit word; a negative number means no property and leaves
// the word unchanged.
void set_bit(uint64_t& all, int property) {
  if (property >= 0) all |= uint64_t(1) << property;
}

// Builds the word of all properties of one code point. The supplementary bit is set before the
// definedness test, so an unassigned code point above 0xFFFF still reports it. Values above
// 0x10FFFF return early, before ICU is called with them.
uint64_t all_properties(uint32_t cp) {
  uint64_t all = 0;
  if (cp >= 0x10000 && cp <= 0x10FFFF) set_bit(all, cp_supplementary);
  if (cp > 0x10FFFF || !u_isdefined(UChar32(cp))) return all;
  UChar32 c = UChar32(cp);
  set_bit(all, category_property(u_charType(c)));
  set_bit(all, bidi_property(u_charDirection(c)));
  if (u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) == U_DT_CANONICAL) set_bit(all, cp_canonical_decomposition);
  set_bit(all, cp_defined);
  if (u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEMAPPED)) set_bit(all, cp_case_mapped);
  return all;
}

// Cached pair, holding the two halves as char_property_masks returns them with full masks.
struct masks {
  uint32_t first = 0, second = 0;
};

// Function-local static, so the mutex is constructed on first use from whichever thread gets there
// first.
std::mutex& cache_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// Bits 0 to 31 go to out1 and bits 32 to 50 to out2; 0x7FFFF keeps the 19 low bits of the upper
// half. E.g. cp_case_mapped is 50, so it lands in bit 18 of out2.
void char_property_masks(uint32_t cp, uint32_t mask1, uint32_t mask2, uint32_t* out1, uint32_t* out2) {
  uint64_t all = all_properties(cp);
  if (out1) *out1 = uint32_t(all) & mask1;
  if (out2) *out2 = uint32_t(all >> 32) & mask2 & 0x7FFFF;
}

bool char_has_property(uint32_t cp, uint32_t mask1, uint32_t mask2, uint32_t* out1, uint32_t* out2) {
  // With both masks zero nothing can match, so the lock and the cache are skipped.
  if (!mask1 && !mask2) return false;
  std::lock_guard<std::mutex> guard(cache_lock());
  // Entries store the full masks, so one lookup per code point serves callers asking with any
  // masks.
  static hash_table<uint32_t, masks> cache(8037);
  bool added = false;
  masks* entry = cache.get_or_add(cp, &added);
  if (!entry) {  // no memory for the cache: answer from the data directly
    masks direct;
    char_property_masks(cp, ~0u, ~0u, &direct.first, &direct.second);
    if (out1) *out1 = mask1 & direct.first;
    if (out2) *out2 = mask2 & direct.second;
    return (mask1 & direct.first) || (mask2 & direct.second);
  }
  // A new entry is filled once with every property; the caller's masks are applied only
  // afterwards.
  if (added) char_property_masks(cp, ~0u, ~0u, &entry->first, &entry->second);
  uint32_t a = mask1 & entry->first, b = mask2 & entry->second;
  if (out1) *out1 = a;
  if (out2) *out2 = b;
  return a || b;
}

// Only upper- and titlecase letters are mapped, through ICU's simple one-to-one mapping; anything
// else, and values above 0x10FFFF, come back unchanged.
uint32_t to_lower(uint32_t cp) {
  if (cp > 0x10FFFF) return cp;
  int8_t type = u_charType(UChar32(cp));
  if (type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER) return uint32_t(u_tolower(UChar32(cp)));
  return cp;
}

uint32_t to_upper(uint32_t cp) {
  if (cp > 0x10FFFF) return cp;
  int8_t type = u_charType(UChar32(cp));
  if (type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER) return uint32_t(u_toupper(UChar32(cp)));
  return cp;
}

// Rows are sorted by start and do not overlap, which the binary search below relies on. E.g.
// 0x3042 lands in 0x3040 to 0x309F and gives 3.
int script_class(uint32_t cp) {
  struct row {
    uint32_t lo, hi;
    int cls;
  };
  static const row rows[] = {
      {0x0400, 0x04FF, 1},   {0x0590, 0x05FF, 5},   {0x0600, 0x06FF, 4},   {0x1100, 0x11FF, 6},
      {0x25FB, 0x25FE, 7},   {0x2600, 0x27EF, 7},   {0x2B00, 0x2BFF, 7},   {0x3040, 0x309F, 3},
      {0x30A0, 0x30FF, 3},   {0x3130, 0x318F, 6},   {0x31F0, 0x31FF, 3},   {0x3200, 0x32FF, 6},
      {0x3400, 0x4DFF, 2},   {0x4E00, 0x9FFF, 2},   {0xA960, 0xA97F, 6},   {0xAC00, 0xD7AF, 6},
      {0xD7B0, 0xD7FF, 6},   {0xF900, 0xFAFF, 2},   {0xFF00, 0xFF64, 2},   {0xFF65, 0xFF9F, 3},
      {0xFFA0, 0xFFDC, 6},   {0xFFE0, 0xFFEE, 2},   {0x1B000, 0x1B001, 3}, {0x1F000, 0x1FFFF, 7},
      {0x20000, 0x2A6DF, 2}, {0x2F800, 0x2FA1F, 2},
  };
  int lo = 0, hi = int(sizeof(rows) / sizeof(rows[0])) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (cp < rows[mid].lo) hi = mid - 1;
    else if (cp > rows[mid].hi) lo = mid + 1;
    else return rows[mid].cls;
  }
  // Code points in no row, including those before the first row and in the gaps, are class 0.
  return 0;
}

}  // namespace tool
