// The CSS length: a unit code and a fixed-point number (thousandths) or a shared calc
// expression, with optional minimum and maximum limits of the same form.
#pragma once

#include <cstdint>

#include "engine/foundation/slice.h"
#include "engine/foundation/string.h"

namespace html {

class calc_expression;

enum length_unit : uint32_t {
  unit_undefined = 0,
  unit_em = 1,
  unit_ex = 2,
  unit_percent = 3,
  unit_flex = 4,
  unit_size_step = 5,  // "smaller" -1, "larger" +1, stored unscaled
  unit_keyword = 6,    // a keyword code, stored unscaled
  unit_px = 7,
  unit_in = 8,
  unit_cm = 9,
  unit_mm = 10,
  unit_pt = 11,
  unit_pc = 12,
  unit_dip = 13,
  unit_number = 14,
  unit_calc = 15,
  unit_box_width_percent = 16,
  unit_box_height_percent = 17,
  unit_vw = 18,
  unit_vh = 19,
  unit_vmin = 20,
  unit_vmax = 21,
  unit_rem = 22,
  unit_ppx = 23,
  unit_ch = 24,
};

// Codes of the keyword lengths (unit 6).
enum length_keyword : int {
  kw_xx_small = 2, kw_x_small = 3, kw_small = 4, kw_medium = 5, kw_large = 6, kw_x_large = 7,
  kw_xx_large = 8, kw_thin = 9, kw_thick = 10, kw_special_11 = 11, kw_special_12 = 12,
  kw_min_content = 13, kw_max_content = 14, kw_ui_scale = 15, kw_special_16 = 16,
  kw_scrollbar_height = 19, kw_scrollbar_width = 20, kw_small_icon_height = 21,
  kw_small_icon_width = 22, kw_border_width = 23, kw_3d_border_width = 24,
  kw_caption_height = 25, kw_button_height = 26, kw_button_width = 27, kw_frame_width = 28,
};

// What a bare number means to the caller of parse.
enum length_default_kind : int {
  default_number = 0,
  default_ppx = 1,
  default_dip = 2,
  default_percent = 3,  // a fraction: 0.5 reads as 50%
};

class length {
public:
  length() = default;
  // n physical pixels.
  explicit length(int n) { set_raw(unit_ppx, n * 1000); }
  length(const length& other) { copy_from(other); }
  length& operator=(const length& other);
  ~length() { clear(); }

  void clear();
  void set(double x, length_unit unit);
  void set_percent(double x) { set(x, unit_percent); }
  void set_flex(double x) { set(x, unit_flex); }
  void set_keyword(int code) { set(code, unit_keyword); }
  // Stores the pair as given, taking a reference when the unit is calc.
  void set_raw(uint32_t unit, int32_t value);
  void set_calc(calc_expression* expression);
  void set_min(const length& other);
  void set_max(const length& other);
  length min_part() const;
  length max_part() const;

  bool parse(tool::chars text, length_default_kind kind = default_number);
  bool parse(tool::wchars text, length_default_kind kind = default_number);
  // A keyword length ("thin", "max-content", ...) or "*"; false for any other word.
  bool parse_keyword(tool::chars word);

  // The CSS text of the primary pair: "12.5px", "50%", "2*", "thin", ...; empty when
  // undefined.
  tool::string to_string() const;

  bool equals(const length& other) const;
  friend bool operator==(const length& a, const length& b) { return a.equals(b); }

  bool is_empty() const { return unit_ == 0 || value_ == 0; }
  bool is_undefined() const { return unit_ == 0; }
  length_unit unit() const { return length_unit(unit_ & 0xFF); }
  uint32_t raw_unit() const { return unit_; }
  int32_t value() const { return value_; }
  double number() const { return value_ / 1000.0; }
  calc_expression* calc() const;
  uint32_t min_unit() const { return min_unit_; }
  uint32_t max_unit() const { return max_unit_; }
  int32_t min_value() const { return min_value_; }
  int32_t max_value() const { return max_value_; }

private:
  void copy_from(const length& other);

  uint32_t unit_ = 0, min_unit_ = 0, max_unit_ = 0;
  // A calc pair keeps its expression in the matching `calc_` slot (one reference each);
  // its value field only marks the pair as set.
  int32_t value_ = 0, min_value_ = 0, max_value_ = 0;
  calc_expression* calc_[3] = {nullptr, nullptr, nullptr};
};

// Thousandths rounded to nearest, saturated to the 32-bit range.
int32_t to_thousandths(double x);

}  // namespace html
