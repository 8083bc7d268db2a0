// Node operations whose answers lean on elements: block-level ancestors, the text
// container, and the caret and markup operations whose work is not built yet.
#include "engine/dom/element.h"
#include "engine/dom/not_available.h"

namespace html {

element* node::block_level_ancestor(view* v) const {
  for (element* e = parent.ptr(); e; e = e->parent.ptr())
    if (e->is_block_level(v)) return e;
  return nullptr;
}

element* node::text_container() const {
  element* lp = layout_parent.ptr();
  return lp && lp->is_text_block() ? lp->block_container(true) : nullptr;
}

void node::get_box(int_rect& out, view* v) {
  out = int_rect{};
  element* p = parent.ptr();
  if (!p || !p->is_visible_chain(v, nullptr)) return;
  // The box of a caret range needs caret placement in laid-out text.
  operation_not_available("html::node::get_box (caret range box)");
}

void node::emit_markup(markup_writer&, int) const {
  operation_not_available("html::node::emit_markup");
}

bool node::move(view*, bookmark&, int, tool::ustring*) {
  operation_not_available("html::node::move");
}

}  // namespace html
