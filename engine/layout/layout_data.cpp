#include "engine/layout/layout_data.h"

namespace html {

layout_data* layout_data::empty_record() {
  static layout_data* shared = [] {
    auto* r = new layout_data();
    r->add_ref();  // held for the life of the process
    return r;
  }();
  return shared;
}

void layout_data::reset() {
  if (is_empty_record()) return;
  *this = layout_data();
}

}  // namespace html
