// Colours: the colour value kept in values and styles (red, green, blue, 255 - alpha),
// the drawing word 0xAARRGGBB, colour text, and the system colours.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"

namespace tool {
class value;
}

namespace gool {

struct color_v {
  uint32_t rgbt = 0;  // red | green << 8 | blue << 16 | (255 - alpha) << 24
  uint32_t kind = 0;  // 0 plain; top bit set: undefined (rgbt 0), inherit (rgbt 1) or a system colour index

  static constexpr uint32_t special = 0x80000000u;
  static color_v undefined() { return {0, special}; }
  static color_v inherit() { return {1, special}; }
  static color_v rgba(int r, int g, int b, int a = 255) {
    return {uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(255 - a) << 24, 0};
  }
  bool is_undefined() const { return kind == special && rgbt == 0; }
  bool is_inherit() const { return kind == special && rgbt == 1; }
  bool is_system() const { return (kind & special) && rgbt >= 0xFF000000u && rgbt <= 0xFF000030u; }
  bool is_transparent() const { return kind == 0 && (rgbt >> 24) == 0xFF; }
  int red() const { return int(rgbt & 0xFF); }
  int green() const { return int(rgbt >> 8 & 0xFF); }
  int blue() const { return int(rgbt >> 16 & 0xFF); }
  int alpha() const { return 255 - int(rgbt >> 24); }
  friend bool operator==(color_v a, color_v b) { return a.rgbt == b.rgbt && a.kind == b.kind; }

  // The drawing word; system colours through the system colour source.
  uint32_t to_color() const;
  tool::value to_value() const;
  // False (undefined colour) for values that are not colours.
  static bool from_value(const tool::value& v, color_v& out);
  tool::ustring to_string() const;
};

// Colour text: #rgb forms, rgb(), rgba(), hsl(), hsv() and names; undefined otherwise.
color_v parse_color(tool::chars text);
color_v parse_color(tool::wchars text);

namespace color {
uint32_t from_packed(const uint8_t bytes[4]);
void to_packed(uint32_t word, uint8_t bytes[4]);
}  // namespace color

void rgb_to_hsl(int r, int g, int b, double& hue, double& saturation, double& lightness);
void rgb_to_hsv(int r, int g, int b, double& hue, double& saturation, double& value);
void hsl_to_rgb(double hue, double saturation, double lightness, int& r, int& g, int& b);
void hsv_to_rgb(double hue, double saturation, double value, int& r, int& g, int& b);

// The system's colour for a system colour number (GetSysColor numbering, COLORREF
// answer). The platform layer installs it; without one a system colour has no answer.
using system_colour_source = bool (*)(int colour_number, uint32_t& colorref);
void set_system_colour_source(system_colour_source source);
// The drawing word of a system colour index (0xFF000000 + n), 0x00FFFFFF when unknown.
uint32_t system_color(uint32_t index);
// The name of a system colour index ("highlight"), empty when it has none.
const char* system_colour_name(uint32_t index);

}  // namespace gool
