// A caret position: a node, a position in code units (or child slots) and whether the
// caret stands after the unit rather than before it.
#pragma once

#include <cstdint>

#include "engine/foundation/resource.h"

namespace html {

class node;

constexpr int32_t position_unset = int32_t(0x80000000u);
constexpr int32_t position_inherit = int32_t(0x80000001u);

struct bookmark {
  tool::handle<node> owner;
  int32_t pos = position_unset;
  bool after = false;

  bookmark() = default;
  bookmark(node* n, int32_t p, bool a) : owner(n), pos(p), after(a) {}
  bool is_valid() const { return bool(owner) && pos != position_unset; }
  // The position as read: unset and inherit count as 0.
  int32_t read_pos() const { return pos == position_unset || pos == position_inherit ? 0 : pos; }
  int32_t linear() const { return read_pos() + (after ? 1 : 0); }
  friend bool operator==(const bookmark& a, const bookmark& b) {
    return a.owner == b.owner && a.pos == b.pos && a.after == b.after;
  }
};

}  // namespace html
