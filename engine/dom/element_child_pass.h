// Passes that call one operation on each element child of an element, each child once
// even when the walk meets it again.
#pragma once

#include <unordered_set>

#include "engine/dom/element.h"
#include "engine/foundation/array.h"

namespace html {

// Calls `fn` (element*) on each element child not met before in this walk. Few
// children are remembered in a plain list, more in a set.
template <typename Fn>
void for_each_child_once(element* e, Fn&& fn) {
  constexpr int list_limit = 7;
  tool::array<tool::handle<node>> children(e->children);  // the pass may change them
  int count = 0;
  for (const tool::handle<node>& c : children)
    if (c->is_element()) ++count;
  tool::array<const element*> list;
  std::unordered_set<const element*> set;
  if (count > list_limit) set.rehash(32);
  for (const tool::handle<node>& c : children) {
    if (!c->is_element()) continue;
    auto* child = static_cast<element*>(c.ptr());
    if (count > list_limit) {
      if (!set.insert(child).second) continue;
    } else {
      if (list.index_of(child) >= 0) continue;
      list.push(child);
    }
    fn(child);
  }
}

}  // namespace html
