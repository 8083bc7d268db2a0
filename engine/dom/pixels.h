// Conversion of CSS lengths to device pixels for one element. The facts the conversion
// needs (resolution, fonts, boxes, viewport, system metrics) come from a context that
// the element and its view supply.
#pragma once

#include "engine/dom/length.h"

namespace html {

class pixel_context {
public:
  virtual ~pixel_context() = default;
  // Device pixels per inch, horizontally or vertically.
  virtual float pixels_per_inch(bool vertical) const = 0;
  // True when the view treats CSS pixels as device-independent pixels.
  virtual bool css_px_are_dips() const = 0;
  // The computed font size of the element, and of its document's root.
  virtual length font_size() const = 0;
  virtual length root_font_size() const = 0;
  // The advance of the glyph "0" in the element's font, in device pixels.
  virtual float zero_advance() const = 0;
  virtual float box_size(bool vertical) const = 0;
  virtual float viewport_size(bool vertical) const = 0;
  // True while box and viewport units are not yet resolvable (element flag 0x8).
  virtual bool box_units_suspended() const = 0;
  virtual void note_viewport_units() const = 0;
  // The measured min-content (false) or max-content (true) extent.
  virtual float content_extent(bool max, bool vertical) const = 0;
  // A system metric of a keyword length code, in device pixels.
  virtual float system_metric(int code, bool vertical) const = 0;
  virtual float evaluate_calc(const calc_expression* expression, bool vertical) const = 0;
  // The zoom of the element's container; not finite when none applies.
  virtual float zoom() const = 0;
};

class pixels {
public:
  pixels(const pixel_context& context, const length& value, float base_width, float base_height)
      : context_(context), value_(value), base_width_(base_width), base_height_(base_height) {}
  virtual ~pixels() = default;

  virtual float horizontal() const { return convert(false); }
  virtual float vertical() const { return convert(true); }
  virtual float percent_of_width(float percent) const { return base_width_ * percent / 100.0f; }
  virtual float percent_of_height(float percent) const { return base_height_ * percent / 100.0f; }
  int width() const;
  int height() const;

private:
  float convert(bool vertical) const;
  float unzoomed(bool vertical) const;

  const pixel_context& context_;
  const length& value_;
  float base_width_, base_height_;
};

// Device-independent pixels (1/96 in) to device pixels at a resolution.
float dips_to_pixels(float dips, float pixels_per_inch);

}  // namespace html
