// An element's scrollbar as the document model sees it: range, page, step and position,
// and the rectangle layout places it in. Drawing and input belong to the scrollbar
// behaviour of the style evaluator.
#pragma once

#include <cstdint>

#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"
#include "engine/layout/box_geometry.h"

namespace html {

class scrollbar : public tool::resource {
public:
  // A reversed bar sits on the start side and counts its position from the far end.
  scrollbar(bool vertical, bool reversed);
  ~scrollbar() override;

  void set_placement(const int_rect& r) { placement_ = r; }
  const int_rect& placement() const { return placement_; }
  int_rect placement_size() const { return int_rect{0, 0, placement_.width(), placement_.height()}; }
  // The bar of the "scroll-bar" behaviour is a control; an element's own bar is not.
  virtual bool is_control_bar() const { return false; }
  bool is_plain_bar() const { return !is_control_bar(); }
  // Releases the cached drawing handles and text (the style they came from is gone).
  void reset();

  // The position as read: `minimum` while not set; a reversed bar counts from the end.
  int position() const;
  // Stores a position as read, so that `position` answers it back.
  void set_position(int p);
  // How much room the bar takes across its direction: the width of a vertical bar, the
  // height of a horizontal one.
  int thickness() const { return vertical ? placement_.width() : placement_.height(); }
  bool contains(int x, int y) const { return placement_.contains(x, y); }

  uint8_t vertical;
  int minimum = 0;
  int maximum = 100;
  int page = 10;
  int step = 1;
  int pos = int_unset;
  bool reversed;
  tool::handle<tool::resource> cached[7];
  tool::string cached_text;

private:
  int_rect placement_;
};

}  // namespace html
