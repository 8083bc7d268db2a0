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

}  // namespace html
