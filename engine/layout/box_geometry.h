// Integer rectangles and per-side insets in device pixels, as layout, geometry and the
// scrollbars use them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/foundation/event_target.h"

namespace html {

constexpr int32_t int_unset = int32_t(0x80000000u);
constexpr int32_t int_inherit = int32_t(0x80000001u);

// Unset and inherit read as 0 wherever a number is needed.
inline int defined_or_zero(int n) { return n == int_unset || n == int_inherit ? 0 : n; }

struct int_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool is_empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // Edges included.
  bool contains_inclusive(int x, int y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  int_rect moved(point p) const { return int_rect{left + p.x, top + p.y, right + p.x, bottom + p.y}; }
  int_rect subtract_point(point p) const { return moved(point{-p.x, -p.y}); }
  // Extends the rectangle to hold the point, edges inclusive. An empty rectangle becomes
  // the point itself, which is still empty: only the last of points added one by one to
  // an empty rectangle remains.
  void include_point(int x, int y) {
    if (is_empty()) {
      *this = int_rect{x, y, x, y};
      return;
    }
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  // The smallest rectangle holding both; an empty side adds nothing.
  int_rect united(const int_rect& o) const {
    if (o.is_empty()) return *this;
    if (is_empty()) return o;
    return int_rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                    std::max(bottom, o.bottom)};
  }
  friend bool operator==(const int_rect& a, const int_rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// Per-side insets of one layer (margin, border, padding, scrollbar).
struct int_sides {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend int_sides operator+(int_sides a, const int_sides& b) {
    return int_sides{a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom};
  }
  friend bool operator==(const int_sides& a, const int_sides& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

}  // namespace html
