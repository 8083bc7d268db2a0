#include "engine/style/style.h"

namespace html {

style* style::null_style() {
  static style* shared = [] {
    auto* s = new style();
    s->add_ref();  // held for the life of the process
    return s;
  }();
  return shared;
}

style* style::initial_style() {
  static style* shared = [] {
    auto* s = new style();
    s->add_ref();  // held for the life of the process
    s->display = display_inline;
    s->visibility = visibility_visible;
    s->float_side = 0;
    s->position = position_static;
    s->overflow_x = overflow_visible;
    s->overflow_y = overflow_visible;
    s->opacity = 255;
    return s;
  }();
  return shared;
}

}  // namespace html
