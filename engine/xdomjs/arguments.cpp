#include "engine/xdomjs/arguments.h"

namespace qjs {

arguments::arguments(int count) {
  if (count < 0) count = 0;
  if (count <= 8) {
    heap_.clear();
    argv_ = inner_;
    argc_ = uint32_t(count);
    return;
  }
  // A failed allocation leaves no holders rather than a short vector.
  if (!heap_.size(count)) {
    argv_ = inner_;
    return;
  }
  argv_ = heap_.head();
  argc_ = uint32_t(count);
}

}  // namespace qjs
