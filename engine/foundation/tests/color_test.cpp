/*
 * Checks colour parsing from text, writing colours back to text, packing into 32-bit values,
 * conversion to and from engine values, RGB to HSL and HSV conversion, and system colour lookup.
 * ParseTable compares both the packed rgbt value and the kind of each parsed colour. SystemColours
 * installs a process-wide callback and clears it at the end, so later tests see no source.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/color.h"
#include "engine/foundation/value.h"
#include "engine/foundation/value_bodies.h"

namespace gool {
namespace {

// Converts the engine string to std::u16string so gtest can compare and print it.
std::u16string text(color_v c) {
  tool::ustring s = c.to_string();
  return std::u16string(s.c_str(), s.size());
}

TEST(Color, ParseTable) {
  struct row {
    const char* text;
    color_v expected;
  } rows[] = {
      {"#abc", color_v::rgba(0xAA, 0xBB, 0xCC)},
      {"#abcd", color_v::rgba(0xAA, 0xBB, 0xCC, 0xDD)},
      {"#a1b2c3", color_v::rgba(0xA1, 0xB2, 0xC3)},
      {"#a1b2c380", color_v::rgba(0xA1, 0xB2, 0xC3, 0x80)},
      {"#abcde", color_v::undefined()},
      {"#ggg", color_v::undefined()},
      {"rgba(255,0,0,0.5)", color_v::rgba(255, 0, 0, 127)},
      {"rgba(100%, 0, 0, 50%)", color_v::rgba(255, 0, 0, 127)},
      {"rgb(300, -5, 7)", color_v::rgba(255, 0, 7)},
      {"rgb(1,2)", color_v::undefined()},
      {"hsl(400, 100, 50)", color_v::rgba(255, 0, 0)},
      {"hsl(120, 100, 25)", color_v::rgba(0, 127, 0)},
      {"hsv(240, 100, 100)", color_v::rgba(0, 0, 255)},
      {"red", color_v::rgba(255, 0, 0)},
      {"cornflowerblue", color_v::rgba(0x64, 0x95, 0xED)},
      {"Red", color_v::undefined()},
      {"transparent", color_v{0xFFFFFFFF, 0}},
      {"highlight", color_v{0xFF00000D, color_v::special}},
      {"window-accent-text-color", color_v{0xFF000027, color_v::special}},
      {"", color_v::undefined()},
      {"#123456789abc", color_v::undefined()},
      {"rgba(1,2,3,99999999999999999999999)", color_v::rgba(1, 2, 3, 255)},
      {"rgb(954437168%,0,0)", color_v::rgba(255, 0, 0)},
  };
  // Alpha 0.5 becomes 127 because 0.5*255 = 127.5 is cut down rather than rounded. hsl(120,100,25)
  // gives green 127 the same way, since lightness 0.25 gives a chroma of 0.5. Channels outside
  // 0..255 are clamped, hex needs 3, 4, 6 or 8 digits, names are case sensitive, and oversized
  // numbers clamp to 255 instead of failing.
  for (const row& r : rows) {
    color_v c = parse_color(tool::chars::from_cstr(r.text));
    EXPECT_EQ(c.rgbt, r.expected.rgbt) << r.text;
    EXPECT_EQ(c.kind, r.expected.kind) << r.text;
  }
}

TEST(Color, TextWordsAndPacking) {
  // Opaque colours are written as rgb and others as rgba, with alpha as a percentage (128 of 255
  // is 50%); alpha 0 is written as transparent, and undefined as empty text.
  EXPECT_EQ(text(color_v::rgba(1, 2, 3)), u"rgb(1,2,3)");
  EXPECT_EQ(text(color_v::rgba(1, 2, 3, 128)), u"rgba(1,2,3,50%)");
  EXPECT_EQ(text(color_v::rgba(1, 2, 3, 0)), u"transparent");
  EXPECT_EQ(text(color_v::undefined()), u"");
  // to_color puts alpha in the top byte, followed by red, green and blue.
  EXPECT_EQ(color_v::rgba(0x11, 0x22, 0x33, 0x44).to_color(), 0x44112233u);
  EXPECT_EQ(color_v::undefined().to_color(), 0x00FFFFFFu);
  uint8_t bytes[4];
  // to_packed stores the complement of alpha in byte 3, here 255 - 0x80 = 0x7F, and from_packed
  // reverses it.
  color::to_packed(0x80112233u, bytes);
  EXPECT_EQ(color::from_packed(bytes), 0x80112233u);
  EXPECT_EQ(bytes[3], 255 - 0x80);
}

TEST(Color, ValuesRoundTrip) {
  color_v c = color_v::rgba(10, 20, 30, 40), back;
  ASSERT_TRUE(color_v::from_value(c.to_value(), back));
  EXPECT_EQ(back, c);
  // An empty value reads as the undefined colour, and a null value carrying 0xFFFF reads as
  // inherit; both count as success, unlike an integer value.
  EXPECT_TRUE(color_v::from_value(tool::value(), back));
  EXPECT_TRUE(back.is_undefined());
  EXPECT_TRUE(color_v::from_value(tool::value::raw(tool::vk_null, 0xFFFF, 0), back));
  EXPECT_TRUE(back.is_inherit());
  EXPECT_FALSE(color_v::from_value(tool::value::make_int(3), back));
  // A function value named rgb with three integer arguments reads the same way as the text
  // rgb(255,128,0).
  tool::value fn = tool::value::make_function(u"rgb");
  for (int v : {255, 128, 0}) fn.insert(tool::value(), tool::value::make_int(v));
  ASSERT_TRUE(color_v::from_value(fn, back));
  EXPECT_EQ(back, color_v::rgba(255, 128, 0));
}

TEST(Color, HslHsv) {
  double h, s, l;
  rgb_to_hsl(255, 0, 0, h, s, l);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(s, 255.0 / 255.0);
  // Lightness comes out as 127/255 rather than 0.5, so the midpoint of 255 and 0 is truncated.
  EXPECT_DOUBLE_EQ(l, 127 / 255.0);
  rgb_to_hsl(0, 0, 255, h, s, l);
  EXPECT_DOUBLE_EQ(h, 240);
  double v;
  rgb_to_hsv(0, 255, 0, h, s, v);
  EXPECT_DOUBLE_EQ(h, 120);
  // 0.00390625 is 1/256, so pure green gives a value of 255/256, not 1.
  EXPECT_DOUBLE_EQ(v, 255 * 0.00390625);
}

// Answers three colour numbers with fixed BGR values and refuses all others, so system_color has a
// known source to read from.
bool fake_colours(int number, uint32_t& colorref) {
  switch (number) {
    case 13: colorref = 0x00FF8000; return true;  // accent: a light blue-ish COLORREF (BGR)
    case 15: colorref = 0x00000000; return true;
    case 20: colorref = 0x00FEFEFE; return true;
    default: return false;
  }
}

TEST(Color, SystemColours) {
  EXPECT_EQ(system_color(0xFF00000D), 0x00FFFFFFu);  // no source installed: no answer
  set_system_colour_source(&fake_colours);
  // The BGR value 0x00FF8000 comes back as 0xFF0080FF: the bytes are turned into red, green, blue
  // order and alpha is set to opaque. 0xFF000026 yields the same colour.
  EXPECT_EQ(system_color(0xFF00000D), 0xFF0080FFu);
  EXPECT_EQ(system_color(0xFF000026), 0xFF0080FFu);
  // 0 + 2*0x80 + 0xFF = 511: below 512, so the contrasting text is white.
  EXPECT_EQ(system_color(0xFF000027), 0xFFFFFFFFu);
  EXPECT_EQ(system_color(0xFF00001F), 0xFF7F7F7Fu);
  // A value that is not one of these system colour numbers comes back unchanged.
  EXPECT_EQ(system_color(0x12345678), 0x12345678u);
  // Clears the process-wide source so later tests start without one.
  set_system_colour_source(nullptr);
}

}  // namespace
}  // namespace gool
