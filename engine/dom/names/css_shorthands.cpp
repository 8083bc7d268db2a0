// Which longhand properties a shorthand stands for when a transition names it. Font does
// not cover font-family, and the border shorthands cover colours and widths, not styles.
#include <initializer_list>

#include "engine/dom/names/css_properties.h"

namespace html::style_prop {
namespace {

// One shorthand and up to eight longhand ids. Only the first count entries of longhands are used.
struct shorthand_row {
  int shorthand;
  int longhands[8];
  int count;
};

// Copies the parts in the order given. shorthand_rows is constexpr, so a row with more than eight
// parts would write past longhands during constant evaluation and would not compile.
constexpr shorthand_row row(int shorthand, std::initializer_list<int> parts) {
  shorthand_row r{shorthand, {}, 0};
  for (int p : parts) r.longhands[r.count++] = p;
  return r;
}

// p_border and p_border_radius each list eight longhands, which is the largest row. p_outline
// includes p_outline_style, unlike the border rows, and p_font includes p_color. The background
// and foreground rows cover the same four position longhands as their position shorthands, plus a
// gradient, an image and a colour.
constexpr shorthand_row shorthand_rows[] = {
    row(p_font, {p_font_size, p_line_height, p_color}),
    row(p_text_selection, {p_text_selection_color, p_text_selection_background_color}),
    row(p_size, {p_width, p_height}),
    row(p_background, {p_background_position_top, p_background_position_left,
                       p_background_position_right, p_background_position_bottom,
                       p_background_gradient, p_background_image, p_background_color}),
    row(p_background_position, {p_background_position_top, p_background_position_left,
                                p_background_position_right, p_background_position_bottom}),
    row(p_background_offset, {p_background_offset_top, p_background_offset_left,
                              p_background_offset_right, p_background_offset_bottom}),
    row(p_background_size, {p_background_width, p_background_height}),
    row(p_border, {p_border_bottom_color, p_border_bottom_width, p_border_left_color,
                   p_border_left_width, p_border_right_color, p_border_right_width,
                   p_border_top_color, p_border_top_width}),
    row(p_border_top, {p_border_top_color, p_border_top_width}),
    row(p_border_bottom, {p_border_bottom_color, p_border_bottom_width}),
    row(p_border_color, {p_border_bottom_color, p_border_left_color, p_border_right_color,
                         p_border_top_color}),
    row(p_border_left, {p_border_left_color, p_border_left_width}),
    row(p_border_right, {p_border_right_color, p_border_right_width}),
    row(p_border_width, {p_border_bottom_width, p_border_left_width, p_border_right_width,
                         p_border_top_width}),
    row(p_margin, {p_margin_bottom, p_margin_left, p_margin_right, p_margin_top}),
    row(p_padding, {p_padding_bottom, p_padding_left, p_padding_right, p_padding_top}),
    row(p_outline, {p_outline_width, p_outline_offset, p_outline_color, p_outline_style}),
    row(p_outline_shift, {p_outline_shift_x, p_outline_shift_y}),
    row(p_border_radius, {p_border_top_right_radius_x, p_border_top_right_radius_y,
                          p_border_bottom_right_radius_x, p_border_bottom_right_radius_y,
                          p_border_bottom_left_radius_x, p_border_bottom_left_radius_y,
                          p_border_top_left_radius_x, p_border_top_left_radius_y}),
    row(p_border_top_right_radius, {p_border_top_right_radius_x, p_border_top_right_radius_y}),
    row(p_border_bottom_right_radius,
        {p_border_bottom_right_radius_x, p_border_bottom_right_radius_y}),
    row(p_border_bottom_left_radius, {p_border_bottom_left_radius_x, p_border_bottom_left_radius_y}),
    row(p_border_top_left_radius, {p_border_top_left_radius_x, p_border_top_left_radius_y}),
    row(p_transform_origin, {p_transform_origin_x, p_transform_origin_y}),
    row(p_foreground, {p_foreground_position_top, p_foreground_position_left,
                       p_foreground_position_right, p_foreground_position_bottom,
                       p_foreground_gradient, p_foreground_image, p_foreground_color}),
    row(p_foreground_position, {p_foreground_position_top, p_foreground_position_left,
                                p_foreground_position_right, p_foreground_position_bottom}),
    row(p_foreground_size, {p_foreground_width, p_foreground_height}),
};

}  // namespace

// The rows are searched in order, and the first row that matches gives the answer. The slice
// points into the static table, so it stays valid for the life of the program. Any id that is not
// a shorthand, including an id outside the table, gives an empty slice.
tool::slice<int> longhands(int id) {
  for (const shorthand_row& r : shorthand_rows)
    if (r.shorthand == id) return {r.longhands, size_t(r.count)};
  return {};
}

}  // namespace html::style_prop
