/*
 * Converts between a bar's stored position and the position as read; on a reversed bar, maximum
 * 100 and page 10 make stored 0 read 91, and set_position(91) stores 0.
 */
#include "engine/style/scrollbar.h"

namespace html {

scrollbar::scrollbar(bool is_vertical, bool is_reversed)
    : vertical(is_vertical ? 1 : 0), reversed(is_reversed) {}

scrollbar::~scrollbar() { reset(); }

void scrollbar::reset() {
  cached_text = tool::string();
  for (int i = 6; i >= 0; --i) cached[i].release();
}

int scrollbar::position() const {
  if (reversed) return maximum - (pos == int_unset ? 0 : pos) - page + 1;
  return pos == int_unset ? minimum : pos;
}

void scrollbar::set_position(int p) { pos = reversed ? maximum - page + 1 - p : p; }

}  // namespace html
