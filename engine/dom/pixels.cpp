/*
 * Converts a length, stored as thousandths of its unit, to device pixels using the context's
 * pixels per inch, font sizes, viewport and box sizes. Absolute units go through points at 72 per
 * inch, and relative units use values the context supplies. convert multiplies by the context
 * zoom, and width and height round the result to whole pixels.
 */
#include "engine/dom/pixels.h"

#include <cmath>
#include <cstdint>

namespace html {
namespace {

// Rounded (a * b) / c, as the system's MulDiv.
int64_t mul_div(int64_t a, int64_t b, int64_t c) {
  // Rounds half away from zero, assuming c is positive: mul_div(5, 1, 2) gives 3 and mul_div(-5,
  // 1, 2) gives -3.
  int64_t product = a * b;
  int64_t half = c / 2;
  return product >= 0 ? (product + half) / c : -((-product + half) / c);
}

// A font size kept in points, in thousandths; 0 for any other unit.
int64_t font_points(const length& size) {
  // A font size in any unit but points makes em, ex and rem lengths 0.
  return size.unit() == unit_pt ? size.value() : 0;
}

}  // namespace

// A dip is 1/96 inch: at 144 ppi, 10 dips give 15 pixels.
float dips_to_pixels(float dips, float pixels_per_inch) { return dips * pixels_per_inch / 96.0f; }

int pixels::width() const { return int(std::lround(horizontal())); }
int pixels::height() const { return int(std::lround(vertical())); }

float pixels::convert(bool vertical) const {
  float result = unzoomed(vertical);
  float zoom = context_.zoom();
  // A NaN or infinite zoom is skipped, leaving the unzoomed value.
  if (std::isfinite(zoom)) result *= zoom;
  return result;
}

float pixels::unzoomed(bool vertical) const {
  const int64_t v = value_.value();
  const float ppi = context_.pixels_per_inch(vertical);
  auto from_points = [ppi](int64_t points_thousandths) {
    // For example, 12000 thousandths of a point (12pt) at 96 ppi gives 16 pixels.
    return float(double(points_thousandths) / 72000.0 * ppi);
  };
  switch (value_.unit()) {
    case unit_in: return from_points(v * 72);
    // An inch is 2.54 cm, so v * 7200 / 254 turns centimetre thousandths into point thousandths:
    // 1000 (1 cm) gives 28346.
    case unit_cm: return from_points(mul_div(v, 7200, 254));
    case unit_mm: return from_points(mul_div(v, 7200, 2540));
    case unit_pt: return from_points(v);
    case unit_pc: return from_points(v * 12);
    // With a 12pt font (12000), 1.5em (1500) gives 12000 * 1500 / 1000 = 18000, which is 18pt; ex
    // takes half of that.
    case unit_em: return from_points(font_points(context_.font_size()) * v / 1000);
    case unit_ex: return from_points(font_points(context_.font_size()) * v / 2000);
    case unit_rem: return from_points(font_points(context_.root_font_size()) * v / 1000);
    case unit_px:
      // With css_px_are_dips, px are scaled like dips; otherwise 1px is one device pixel.
      return context_.css_px_are_dips() ? dips_to_pixels(float(v) / 1000.0f, ppi) : float(v) / 1000.0f;
    case unit_dip: return dips_to_pixels(float(v) / 1000.0f, ppi);
    case unit_ppx:
    case unit_number: return float(v) / 1000.0f;
    case unit_percent:
      return vertical ? percent_of_height(float(v) / 1000.0f) : percent_of_width(float(v) / 1000.0f);
    case unit_box_width_percent:
    case unit_box_height_percent:
      if (context_.box_units_suspended()) return 0;
      // v holds thousandths of a percent, hence the 100000 divisor: 50000 (50%) of a 200-pixel box
      // gives 100.
      return float(double(v) * context_.box_size(value_.unit() == unit_box_height_percent) / 100000.0);
    case unit_vw:
    case unit_vh:
    case unit_vmin:
    case unit_vmax: {
      if (context_.box_units_suspended()) return 0;
      // The use of viewport units is reported to the context before the sizes are read.
      context_.note_viewport_units();
      float w = context_.viewport_size(false), h = context_.viewport_size(true);
      float base = value_.unit() == unit_vw   ? w
                   : value_.unit() == unit_vh ? h
                   : value_.unit() == unit_vmin ? std::fmin(w, h)
                                                : std::fmax(w, h);
      return float(double(v) * base / 100000.0);
    }
    // 2000 (2ch) with a zero advance of 8 gives 16.
    case unit_ch: return float(v) / 1000.0f * context_.zero_advance();
    case unit_calc: return context_.evaluate_calc(value_.calc(), vertical);
    case unit_flex:
    case unit_size_step:
    case unit_undefined: return 0;
    case unit_keyword:
      switch (v) {
        case kw_thin: return dips_to_pixels(1, ppi);
        case kw_medium: return dips_to_pixels(2, ppi);
        case kw_thick: return dips_to_pixels(3, ppi);
        case kw_min_content: return context_.content_extent(false, vertical);
        case kw_max_content: return context_.content_extent(true, vertical);
        case kw_special_11:
        case kw_special_16: return 0;
        // Any other keyword is passed to system_metric as its number.
        default: return context_.system_metric(int(v), vertical);
      }
  }
  // A unit not listed in the switch gives 0.
  return 0;
}

}  // namespace html
