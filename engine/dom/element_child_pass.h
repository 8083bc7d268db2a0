// The walk of the element passes over children (broadcasting an event, resetting the
// layout, updating prototypes): each element child is handled once even when the
// handling moves children around while the walk runs.
#pragma once

#include "engine/dom/element.h"
#include "engine/foundation/hash_table.h"

namespace html {

// The elements a pass has met: a plain list for up to 7 element children, a set of 32
// buckets for more.
class seen_elements {
public:
  static constexpr int list_limit = 7;
  explicit seen_elements(int element_children);
  seen_elements(const seen_elements&) = delete;
  seen_elements& operator=(const seen_elements&) = delete;
  ~seen_elements();

  // Records the element; false when it was met before.
  bool first_time(const element* e);
  bool uses_buckets() const { return set_ != nullptr; }

private:
  tool::array<const element*> list_;
  tool::hash_table<const void*, bool>* set_ = nullptr;
};

// Calls `f` on each element child that `visit` offers and the pass has not met yet.
template <typename F>
void for_each_unseen_child(element* parent, F f) {
  seen_elements seen(parent->child_element_count());
  parent->visit_with([&](element* child) {
    if (seen.first_time(child)) f(child);
    return false;
  });
}

}  // namespace html
