/*
 * Checks the character property lookup, case mapping, script classes, HTML entity and charset
 * tables, and the character class table against fixed expected values. props asks for every
 * property bit in both 32-bit masks at once and joins them into one 64-bit set, so a test can
 * compare a whole set with a sum of bit() values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/char_class.h"
#include "engine/foundation/char_props.h"

namespace tool {
namespace {

uint64_t props(uint32_t cp) {
  uint32_t a = 0, b = 0;
  // Both masks set to all ones ask for every property; the lower 32 property bits come back in a
  // and the rest in b.
  char_has_property(cp, ~0u, ~0u, &a, &b);
  // b is shifted above a, so bit(p) for a property numbered 32 or more lands in the upper half,
  // matching how bit() builds the expected set.
  return a | uint64_t(b) << 32;
}
constexpr uint64_t bit(int p) { return uint64_t(1) << p; }

TEST(CharProps, PropertySets) {
  EXPECT_EQ(props('A'), bit(cp_Lu) | bit(cp_bidi_L) | bit(cp_defined) | bit(cp_case_mapped));
  EXPECT_EQ(props('0') & (bit(cp_Nd) | bit(cp_bidi_EN)), bit(cp_Nd) | bit(cp_bidi_EN));
  EXPECT_EQ(props(' ') & (bit(cp_Zs) | bit(cp_bidi_WS)), bit(cp_Zs) | bit(cp_bidi_WS));
  // A code point with no properties at all, not even cp_defined, gives an empty set.
  EXPECT_EQ(props(0x0378), 0u);
  EXPECT_TRUE(props(0x00E9) & bit(cp_canonical_decomposition));
  EXPECT_TRUE(props(0x0627) & bit(cp_bidi_AL));
  // Without output pointers the call only answers true or false for the requested mask; an empty
  // mask answers false even for a letter.
  EXPECT_TRUE(char_has_property('x', word_char_mask, 0));
  EXPECT_FALSE(char_has_property('-', word_char_mask, 0));
  EXPECT_FALSE(char_has_property('A', 0, 0));
  // The cache answers as the data does.
  uint32_t a1, b1, a2, b2;
  // Both lookups must give identical masks for the same code point.
  char_property_masks(0x4E00, ~0u, ~0u, &a1, &b1);
  char_has_property(0x4E00, ~0u, ~0u, &a2, &b2);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
}

TEST(CharProps, CaseMappingAndScripts) {
  EXPECT_EQ(to_lower('A'), uint32_t('a'));
  EXPECT_EQ(to_upper('a'), uint32_t('A'));
  EXPECT_EQ(to_lower(0x01C5), 0x01C6u);
  EXPECT_EQ(to_upper(0x01C5), 0x01C4u);
  EXPECT_EQ(to_lower('1'), uint32_t('1'));
  EXPECT_EQ(script_class(0x4E00), 2);
  EXPECT_EQ(script_class(0x0410), 1);
  EXPECT_EQ(script_class(0x1F600), 7);
  // script_class results are compared as plain numbers, exactly as the table gives them.
  EXPECT_EQ(script_class('A'), 0);
}

TEST(CharProps, EntitiesAndCharsets) {
  struct row {
    const char* body;
    uint32_t code;
  } rows[] = {{"amp", 38}, {"#x41", 65}, {"#65", 65}, {"#150", 0x2013}, {"#128", 0}, {"#12a", 0},
              {"AMP", 0},  {"a", 63},    {"lang", 0x2329}, {"hyphen", 173}, {"thetasym", 977}, {"toolongname", 0}};
  for (const row& r : rows) EXPECT_EQ(html_entity_code(r.body, std::strlen(r.body)), r.code) << r.body;
  EXPECT_EQ(html_entity_count(), 256u);
  EXPECT_EQ(charset_name_count(), 119u);
  EXPECT_EQ(code_page_of_charset("UTF-8", 5), 65001u);
  EXPECT_EQ(code_page_of_charset("Windows-1251", 12), 1251u);
  EXPECT_EQ(code_page_of_charset("latin1", 6), 0u);
  EXPECT_EQ(code_page_of_charset("iso-8859-9", 10), 28599u);
}

TEST(CharClass, Table) {
  struct row {
    char16_t c;
    int cls;
  } rows[] = {{0x09, 0}, {0x0A, 6}, {0x0D, 5}, {' ', 0}, {'!', 4}, {'(', 3}, {'7', 2}, {'a', 1},
              {0xA0, 11}, {0xAD, 7}, {0x5D0, 9}, {0x2009, 10}, {0x200E, 12}, {0x200F, 13}, {0xAC00, 14},
              {0xD800, 15}, {0xFF15, 2}, {0xFF21, 1}, {0x3042, 8}, {0x0400, 1}};
  // Each failing row prints its code unit as an integer, to show which row broke.
  for (const row& r : rows) EXPECT_EQ(char_class(r.c), r.cls) << int(r.c);
}

}  // namespace
}  // namespace tool
