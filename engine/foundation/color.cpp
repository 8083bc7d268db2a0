/*
 * Parses colour text into color_v and converts colours between text, tool::value and the drawing
 * word. parse_color tries hex, then rgba, rgb and hsl/hsv function forms, then a binary search of
 * the sorted name table. Names whose values lie in 0xFF000000 to 0xFF000030 become special
 * system-colour indices; system_color resolves them through a callback stored in the shared atomic
 * colour_source by set_system_colour_source. Until one is set, these resolve to 0x00FFFFFF. The
 * HSL and HSV helpers convert between 0 to 255 channels and a hue in degrees with fractions.
 */
#include "engine/foundation/color.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/foundation/text_scan.h"
#include "engine/foundation/value.h"
#include "engine/foundation/value_bodies.h"
#include "engine/foundation/wildcard.h"

namespace gool {
namespace {

using tool::chars;

// Table entry. Values in the system range become special colours in parse_color; any other value,
// including transparent's 0xFFFFFFFF, is an ordinary colour.
struct named_colour {
  const char* name;
  uint32_t value;  // rgbt, or a system colour index 0xFF000000 + n
};

// Sorted by name for a binary search.
const named_colour names[] = {
  {"activecaption", 0xFF000002}, {"activecaptiontext", 0xFF000009}, {"aliceblue", 0x00FFF8F0},
  {"antiquewhite", 0x00D7EBFA}, {"appworkspace", 0xFF00000C}, {"aqua", 0x00FFFF00},
  {"aquamarine", 0x00D4FF7F}, {"azure", 0x00FFFFF0}, {"beige", 0x00DCF5F5}, {"bisque", 0x00C4E4FF},
  {"black", 0x00000000}, {"blanchedalmond", 0x00CDEBFF}, {"blue", 0x00FF0000}, {"blueviolet", 0x00E22B8A},
  {"brown", 0x002A2AA5}, {"burlywood", 0x0087B8DE}, {"cadetblue", 0x00A09E5F}, {"chartreuse", 0x0000FF7F},
  {"chocolate", 0x001E69D2}, {"coral", 0x00507FFF}, {"cornflowerblue", 0x00ED9564}, {"cornsilk", 0x00DCF8FF},
  {"crimson", 0x003C14DC}, {"currentcolor", 0xFF000003}, {"cyan", 0x00FFFF00}, {"darkblue", 0x008B0000},
  {"darkcyan", 0x008B8B00}, {"darkgoldenrod", 0x000B86B8}, {"darkgray", 0x00A9A9A9},
  {"darkgreen", 0x00006400}, {"darkkhaki", 0x006BB7BD}, {"darkmagenta", 0x008B008B},
  {"darkolivegreen", 0x002F6B55}, {"darkorange", 0x00008CFF}, {"darkorchid", 0x00CC3299},
  {"darkred", 0x0000008B}, {"darksalmon", 0x007A96E9}, {"darkseagreen", 0x008FBC8F},
  {"darkslateblue", 0x008B3D48}, {"darkslategray", 0x004F4F2F}, {"darkturquoise", 0x00D1CE00},
  {"darkviolet", 0x00D30094}, {"deeppink", 0x009314FF}, {"deepskyblue", 0x00FFBF00},
  {"desktopbackground", 0xFF000001}, {"dimgray", 0x00696969}, {"dodgerblue", 0x00FF901E},
  {"feldspar", 0x007592D1}, {"firebrick", 0x002222B2}, {"floralwhite", 0x00F0FAFF},
  {"forestgreen", 0x00228B22}, {"fuchsia", 0x00FF00FF}, {"gainsboro", 0x00DCDCDC},
  {"ghostwhite", 0x00FFF8F8}, {"gold", 0x0000D7FF}, {"goldenrod", 0x0020A5DA}, {"gray", 0x00808080},
  {"graytext", 0xFF000011}, {"green", 0x00008000}, {"greenyellow", 0x002FFFAD}, {"grey", 0x00808080},
  {"gridcolor", 0xFF000025}, {"highlight", 0xFF00000D}, {"highlighttext", 0xFF00000E},
  {"honeydew", 0x00F0FFF0}, {"hotpink", 0x00B469FF}, {"inactivecaption", 0xFF00001C},
  {"inactivecaptiontext", 0xFF000013}, {"indianred", 0x005C5CCD}, {"indigo", 0x0082004B},
  {"infobackground", 0xFF000018}, {"infotext", 0xFF000017}, {"invert", 0xFF000021}, {"ivory", 0x00F0FFFF},
  {"khaki", 0x008CE6F0}, {"lavender", 0x00FAE6E6}, {"lavenderblush", 0x00F5F0FF}, {"lawngreen", 0x0000FC7C},
  {"lemonchiffon", 0x00CDFAFF}, {"lightblue", 0x00E6D8AD}, {"lightcoral", 0x008080F0},
  {"lightcyan", 0x00FFFFE0}, {"lightgoldenrodyellow", 0x00D2FAFA}, {"lightgreen", 0x0090EE90},
  {"lightgrey", 0x00D3D3D3}, {"lightpink", 0x00C1B6FF}, {"lightsalmon", 0x007AA0FF},
  {"lightseagreen", 0x00AAB220}, {"lightskyblue", 0x00FACE87}, {"lightslateblue", 0x00FF7084},
  {"lightslategray", 0x00998877}, {"lightsteelblue", 0x00DEC4B0}, {"lightyellow", 0x00E0FFFF},
  {"lime", 0x0000FF00}, {"limegreen", 0x0032CD32}, {"linen", 0x00E6F0FA}, {"magenta", 0x00FF00FF},
  {"maroon", 0x00000080}, {"mediumaquamarine", 0x00AACD66}, {"mediumblue", 0x00CD0000},
  {"mediumorchid", 0x00D355BA}, {"mediumpurple", 0x00D87093}, {"mediumseagreen", 0x0071B33C},
  {"mediumslateblue", 0x00EE687B}, {"mediumspringgreen", 0x009AFA00}, {"mediumturquoise", 0x00CCD148},
  {"mediumvioletred", 0x008515C7}, {"menuhighlight", 0xFF000022}, {"menuhighlighttext", 0xFF000023},
  {"midnightblue", 0x00701919}, {"mintcream", 0x00FAFFF5}, {"mistyrose", 0x00E1E4FF},
  {"moccasin", 0x00B5E4FF}, {"navajowhite", 0x00ADDEFF}, {"navy", 0x00800000}, {"oldlace", 0x00E6F5FD},
  {"olive", 0x00008080}, {"olivedrab", 0x00238E6B}, {"orange", 0x0000A5FF}, {"orangered", 0x000045FF},
  {"orchid", 0x00D670DA}, {"palegoldenrod", 0x00AAE8EE}, {"palegreen", 0x0098FB98},
  {"paleturquoise", 0x00EEEEAF}, {"palevioletred", 0x009370D8}, {"papayawhip", 0x00D5EFFF},
  {"peachpuff", 0x00B9DAFF}, {"peru", 0x003F85CD}, {"pink", 0x00CBC0FF}, {"plum", 0x00DDA0DD},
  {"powderblue", 0x00E6E0B0}, {"purple", 0x00800080}, {"red", 0x000000FF}, {"rosybrown", 0x008F8FBC},
  {"royalblue", 0x00E16941}, {"saddlebrown", 0x0013458B}, {"salmon", 0x007280FA}, {"sandybrown", 0x0060A4F4},
  {"scrollbar", 0xFF00001F}, {"seagreen", 0x00578B2E}, {"seashell", 0x00EEF5FF}, {"sienna", 0x002D52A0},
  {"silver", 0x00C0C0C0}, {"skyblue", 0x00EBCE87}, {"slateblue", 0x00CD5A6A}, {"slategray", 0x00908070},
  {"snow", 0x00FAFAFF}, {"springgreen", 0x007FFF00}, {"steelblue", 0x00B48246}, {"tan", 0x008CB4D2},
  {"teal", 0x00808000}, {"thistle", 0x00D8BFD8}, {"threeddarkshadow", 0xFF000015},
  {"threedface", 0xFF00000F}, {"threedhighlight", 0xFF000014}, {"threedlight", 0xFF000016},
  {"threedlightshadow", 0xFF000020}, {"threedshadow", 0xFF000010}, {"threedtext", 0xFF000012},
  {"tomato", 0x004763FF}, {"transparent", 0xFFFFFFFF}, {"turquoise", 0x00D0E040}, {"violet", 0x00EE82EE},
  {"violetred", 0x009020D0}, {"wheat", 0x00B3DEF5}, {"white", 0x00FFFFFF}, {"whitesmoke", 0x00F5F5F5},
  {"window", 0xFF000005}, {"window-accent-color", 0xFF000026}, {"window-accent-text-color", 0xFF000027},
  {"windowborder", 0xFF000024}, {"windowtext", 0xFF000008}, {"yellow", 0x0000FFFF},
  {"yellowgreen", 0x0032CD9A},
};

// Null until set_system_colour_source is called; sys_colorref loads it once per lookup, so a
// concurrent store is seen whole.
std::atomic<system_colour_source> colour_source{nullptr};

// -1 marks a character that is not a hex digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A channel "n" or "n%" (scaled to 0..255).
bool read_channel(chars part, int& out) {
  // After the number, a following '%' scales it: 50% becomes 50 * 255 / 100 = 127. The product is
  // taken in 64 bits so a huge percentage cannot overflow before clamping. Every result is clamped
  // to 0 to 255, so 300 gives 255 and -5 gives 0.
  chars s = tool::trim(part);
  int v = 0;
  if (!tool::to_int(s, 10, v)) return false;
  s = tool::trim(s);
  if (s.length && s[0] == '%') v = clamp(int(std::min<int64_t>(std::max<int64_t>(int64_t(v) * 255 / 100, -1), 256)), 0, 255);
  out = clamp(v, 0, 255);
  return true;
}

// Splits the text between the parentheses at commas.
int split_arguments(chars text, chars parts[4]) {
  // Called only after a wildcard pattern matched, so a '(' is present. The inner text runs from
  // after it to before the final character, the ')'.
  int open = text.index_of_char('(');
  chars inner = text.sub(open + 1, long(text.length) - 1);
  int n = 0;
  // At most four pieces; the count returned lets callers reject too few arguments.
  while (n < 4) {
    parts[n++] = inner.chop(',');
    if (!inner.length) break;
  }
  return n;
}

color_v from_hex(chars digits) {
  // Only 3, 4, 6 or 8 digits are accepted. Short forms double each digit, so f80 gives ff, 88, 00;
  // the fourth digit or pair is alpha. Any other length or character gives undefined.
  if (digits.length != 3 && digits.length != 4 && digits.length != 6 && digits.length != 8) return color_v::undefined();
  int v[8];
  for (size_t i = 0; i < digits.length; ++i)
    if ((v[i] = hex_digit(digits.start[i])) < 0) return color_v::undefined();
  switch (digits.length) {
    case 3: return color_v::rgba(v[0] << 4 | v[0], v[1] << 4 | v[1], v[2] << 4 | v[2]);
    case 4: return color_v::rgba(v[0] << 4 | v[0], v[1] << 4 | v[1], v[2] << 4 | v[2], v[3] << 4 | v[3]);
    case 6: return color_v::rgba(v[0] << 4 | v[1], v[2] << 4 | v[3], v[4] << 4 | v[5]);
    case 8: return color_v::rgba(v[0] << 4 | v[1], v[2] << 4 | v[3], v[4] << 4 | v[5], v[6] << 4 | v[7]);
    default: return color_v::undefined();
  }
}

uint32_t average(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  // Averages the three low bytes separately, truncating, and leaves the top byte zero; e.g.
  // channels 0x10 and 0x21 give 0x18.
  for (int shift = 0; shift < 24; shift += 8) out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
  return out;
}

// COLORREF (0x00BBGGRR) to the drawing word.
uint32_t word_of_colorref(uint32_t c) { return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

bool sys_colorref(int number, uint32_t& out) {
  // False when no source is registered or the source reports failure.
  system_colour_source source = colour_source.load();
  return source && source(number, out);
}

}  // namespace

namespace color {
// Packed bytes are red, green, blue, alpha. The word stores 255 minus alpha in its top byte, so
// alpha 255 gives top byte 0; to_packed reverses this.
uint32_t from_packed(const uint8_t b[4]) { return uint32_t(255 - b[3]) << 24 | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]; }
void to_packed(uint32_t w, uint8_t b[4]) {
  b[0] = uint8_t(w >> 16);
  b[1] = uint8_t(w >> 8);
  b[2] = uint8_t(w);
  b[3] = uint8_t(255 - (w >> 24));
}
}  // namespace color

// Passing null turns the system colours back to their fallback.
void set_system_colour_source(system_colour_source source) { colour_source.store(source); }

// Linear scan for the name of a system index; any index outside the system range, or with no name,
// gives an empty string. E.g. 0xFF000005 gives window.
const char* system_colour_name(uint32_t index) {
  if (index < 0xFF000000u || index > 0xFF000030u) return "";
  for (const named_colour& c : names)
    if (c.value == index) return c.name;
  return "";
}

uint32_t system_color(uint32_t index) {
  // Resolves a system index by mapping it to a colour number for the registered source and turning
  // the answer into a word with top byte 0xFF. Failure gives 0x00FFFFFF.
  if (index == 0xFF000027u) {
    // Black or white, whichever contrasts with the accent colour.
    uint32_t accent = system_color(0xFF000026u);
    // r + 2g + b ranges from 0 to 1020, so bit 0x200 is set exactly when the sum is 512 or more. A
    // light accent then gets black and a dark one white; a failed accent lookup gives 0x00FFFFFF,
    // sum 1020, so black.
    uint32_t sum = (accent >> 16 & 0xFF) + 2 * (accent >> 8 & 0xFF) + (accent & 0xFF);
    return (sum & 0x200) ? 0xFF000000u : 0xFFFFFFFFu;
  }
  int n = int(index - 0xFF000000u);
  int number = -1;
  switch (n) {
    case 0x01: case 0x02: case 0x05: case 0x08: case 0x09: case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10:
    case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17: case 0x18: case 0x1C:
      // These indices use their own offset as the colour number.
      number = n;
      break;
    case 0x26: number = 13; break;
    case 0x22: number = 15; break;
    case 0x25: number = 16; break;
    case 0x23: number = 18; break;
    case 0x24: number = 6; break;
    // These two average the colour numbered 20 or 22 with colour 15. If either lookup fails the
    // result is 0x00FFFFFF; otherwise word_of_colorref adds the top byte that average drops.
    case 0x1F: case 0x20: {
      uint32_t a = 0, b = 0;
      if (!sys_colorref(n == 0x1F ? 20 : 22, a) || !sys_colorref(15, b)) return 0x00FFFFFFu;
      return word_of_colorref(average(a, b));
    }
    default:
      // Indices with no case here, such as currentcolor and invert, come back unchanged rather
      // than as a colour.
      return index;
  }
  uint32_t c = 0;
  return sys_colorref(number, c) ? word_of_colorref(c) : 0x00FFFFFFu;
}

uint32_t color_v::to_color() const {
  // Undefined and inherit both give 0x00FFFFFF. Special colours are resolved now; ordinary ones
  // are repacked with alpha in the top byte.
  if (is_undefined() || is_inherit()) return 0x00FFFFFFu;
  if (kind & special) return system_color(rgbt);
  return uint32_t(alpha()) << 24 | uint32_t(red()) << 16 | uint32_t(green()) << 8 | uint32_t(blue());
}

tool::value color_v::to_value() const {
  // An undefined colour becomes an undefined value; all others keep both rgbt and kind.
  if (is_undefined()) return tool::value();
  return tool::value::make_color(rgbt, kind);
}

bool color_v::from_value(const tool::value& v, color_v& out) {
  // Returns true for each form it understands; out stays undefined for an undefined value, and for
  // any unknown type false is returned.
  out = undefined();
  if (v.is_undefined()) return true;
  // A null value with units 0xFFFF stands for inherit.
  if (v.is_null() && v.units() == 0xFFFF) {
    out = inherit();
    return true;
  }
  if (v.type() == tool::vk_color) {
    // rgbt comes from the low 32 bits of the payload, kind from the high 32.
    out = {uint32_t(v.payload()), uint32_t(v.payload() >> 32)};
    return true;
  }
  if (v.is_color_function()) {
    // A colour function is evaluated here rather than handing out its body pointer.
    tool::ustring text = tool::ustring(v.function_body()->name);
    text.append(u'(');
    const auto& items = v.function_body()->items;
    for (int i = 0; i < items.size(); ++i) {
      if (i) text.append(u',');
      const tool::value& item = items.item_at(i).value;
      char buf[32];
      // snprintf returns the character count, which is well within buf for %g and %d.
      int n = item.type() == tool::vk_float ? std::snprintf(buf, sizeof buf, "%g", item.get_double())
                                            : std::snprintf(buf, sizeof buf, "%d", item.get_int());
      for (int k = 0; k < n; ++k) text.append(char16_t(buf[k]));
      if (item.type() == tool::vk_length && item.units() == tool::lu_percent) text.append(u'%');
    }
    text.append(u')');
    out = parse_color(text.to_slice());
    return true;
  }
  return false;
}

tool::ustring color_v::to_string() const {
  if (is_undefined()) return tool::ustring();
  char buf[48];
  // Transparent covers both the transparent flag and an ordinary colour with alpha 0.
  if (is_transparent() || (kind == 0 && alpha() == 0)) return tool::ustring(u"transparent");
  // Alpha below 255 is printed as a whole percent: alpha 128 gives 12800 / 255 = 50, so 50%.
  if (alpha() < 255)
    std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%d%%)", red(), green(), blue(), alpha() * 100 / 255);
  else
    std::snprintf(buf, sizeof buf, "rgb(%d,%d,%d)", red(), green(), blue());
  return tool::from_ansi(chars::from_cstr(buf));
}

color_v parse_color(chars text) {
  // Empty text is undefined. Name lookup compares bytes exactly, so names match only as written in
  // the table.
  if (!text.length) return color_v::undefined();
  std::string z(text.start, text.length);  // the matcher reads NUL-terminated text
  // Everything after '#' must be valid hex of an allowed length.
  if (text[0] == '#') return from_hex(text.sub(1, long(text.length)));
  chars parts[4];
  // A wildcard_match result of 0 is taken as a match.
  if (tool::wildcard_match(z.c_str(), z.size(), "rgba(*,*,*,*)") == 0) {
    if (split_arguments(text, parts) < 4) return color_v::undefined();
    int r, g, b;
    if (!read_channel(parts[0], r) || !read_channel(parts[1], g) || !read_channel(parts[2], b))
      return color_v::undefined();
    chars a = tool::trim(parts[3]);
    // Alpha is a fraction or a percent: 0.5 and 50% both give 127.5, truncated to 127 below.
    double x = tool::parse_real_double(a, 1);
    a = tool::trim(a);
    double alpha = a.length && a[0] == '%' ? x * 255 / 100 : x * 255;
    alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);  // NaN reads as 0 too
    return color_v::rgba(r, g, b, alpha >= 0 ? int(alpha) : 0);
  }
  if (tool::wildcard_match(z.c_str(), z.size(), "rgb(*,*,*)") == 0) {
    int r, g, b;
    if (split_arguments(text, parts) < 3 || !read_channel(parts[0], r) || !read_channel(parts[1], g) ||
        !read_channel(parts[2], b))
      return color_v::undefined();
    return color_v::rgba(r, g, b);
  }
  bool hsl = tool::wildcard_match(z.c_str(), z.size(), "hsl(*,*,*)") == 0;
  if (hsl || tool::wildcard_match(z.c_str(), z.size(), "hsv(*,*,*)") == 0) {
    int h = 0, s = 0, l = 0;
    if (split_arguments(text, parts) < 3) return color_v::undefined();
    chars p0 = tool::trim(parts[0]), p1 = tool::trim(parts[1]), p2 = tool::trim(parts[2]);
    // The hsl and hsv arguments are integers. Hue is clamped to 0 to 360; the other two, clamped
    // to 0 to 100, are scaled to 0 to 1.
    if (!tool::to_int(p0, 10, h) || !tool::to_int(p1, 10, s) || !tool::to_int(p2, 10, l)) return color_v::undefined();
    int r, g, b;
    if (hsl) hsl_to_rgb(clamp(h, 0, 360), clamp(s, 0, 100) / 100.0, clamp(l, 0, 100) / 100.0, r, g, b);
    else hsv_to_rgb(clamp(h, 0, 360), clamp(s, 0, 100) / 100.0, clamp(l, 0, 100) / 100.0, r, g, b);
    return color_v::rgba(r, g, b);
  }
  std::string_view key(text.start, text.length);
  // Binary search needs the table sorted by name; the equality check below turns a near miss into
  // undefined.
  auto it = std::lower_bound(std::begin(names), std::end(names), key,
                             [](const named_colour& c, std::string_view k) { return std::string_view(c.name) < k; });
  if (it == std::end(names) || key != it->name) return color_v::undefined();
  // Values in the system range are marked special, so to_color resolves them through system_color.
  if (it->value >= 0xFF000000u && it->value <= 0xFF000030u) return {it->value, color_v::special};
  return {it->value, 0};
}

color_v parse_color(tool::wchars text) {
  std::string narrow;
  for (char16_t c : text) {
    // One unit above 0x7F rejects the whole text.
    if (c > 0x7F) return color_v::undefined();  // colour text is ASCII
    narrow.push_back(char(c));
  }
  return parse_color(chars(narrow.data(), narrow.size()));
}

// Lightness is the integer mean of max and min. Saturation divides by 512 - max - min for light
// colours, else by max + min. Hue is in degrees, 0 up to 360. E.g. 255, 0, 0 gives hue 0,
// saturation 1 and lightness 127 / 255.
void rgb_to_hsl(int r, int g, int b, double& hue, double& saturation, double& lightness) {
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  int l = (mx + mn) / 2;
  hue = 0;
  saturation = 0;
  if (mx != mn) {
    double d = mx - mn;
    saturation = d / (l >= 128 ? 512 - mx - mn : mx + mn);
    if (r == mx) hue = (g - b) / d;
    else if (g == mx) hue = (b - r) / d + 2;
    else hue = (r - g) / d + 4;
    hue *= 60;
    if (hue < 0) hue += 360;
  }
  lightness = l / 255.0;
}

void rgb_to_hsv(int r, int g, int b, double& hue, double& saturation, double& value) {
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // Value is max times 1/256, so a channel of 255 gives 0.99609375.
  value = mx * 0.00390625;
  saturation = mx ? double(mx - mn) / mx : 0;
  hue = 0;
  if (mx != mn) {
    double d = mx - mn;
    if (r == mx) hue = (g - b) / d;
    else if (g == mx) hue = (b - r) / d + 2;
    else hue = (r - g) / d + 4;
    hue *= 60;
    if (hue < 0) hue += 360;
  }
}

namespace {
// t is wrapped once into 0 to 1, then read off a piecewise ramp between p and q.
double hue_to_channel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}
}  // namespace

// h in degrees, s and l from 0 to 1. E.g. h 0, s 1, l 0.5 gives q 1 and p 0, hence 255, 0, 0.
void hsl_to_rgb(double h, double s, double l, int& r, int& g, int& b) {
  double rr = l, gg = l, bb = l;
  if (s > 0) {
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    double hh = h / 360.0;
    rr = hue_to_channel(p, q, hh + 1.0 / 3);
    gg = hue_to_channel(p, q, hh);
    bb = hue_to_channel(p, q, hh - 1.0 / 3);
  }
  // Channels are truncated, not rounded: grey at l 0.5 gives 127.
  r = int(rr * 255), g = int(gg * 255), b = int(bb * 255);
}

void hsv_to_rgb(double h, double s, double v, int& r, int& g, int& b) {
  double rr = v, gg = v, bb = v;
  if (s > 0) {
    // A hue of 360 is treated as 0, so the sector i stays 0 to 5. E.g. h 120, s 1, v 1 gives
    // sector 2 with f 0, p 0 and t 0, hence 0, 255, 0.
    double hh = (h >= 360 ? 0 : h) / 60.0;
    int i = int(hh);
    double f = hh - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
      case 0: rr = v, gg = t, bb = p; break;
      case 1: rr = q, gg = v, bb = p; break;
      case 2: rr = p, gg = v, bb = t; break;
      case 3: rr = p, gg = q, bb = v; break;
      case 4: rr = t, gg = p, bb = v; break;
      default: rr = v, gg = p, bb = q; break;
    }
  }
  r = int(rr * 255), g = int(gg * 255), b = int(bb * 255);
}

}  // namespace gool
