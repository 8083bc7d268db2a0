/*
 * Builds the document as an html element marked tree root and keeps an id table of weak handles,
 * used only as a cache. element_by_id trusts an entry only while its element still carries that
 * id, and otherwise rescans the tree. A fragment hands all its children over in order, detaching
 * each one.
 */
#include "engine/dom/document.h"

#include "engine/dom/element_iterators.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/names/tags.h"
#include "engine/view/view.h"

namespace html {

document::document() : element(tag::t_html) { flags |= element_flag::tree_root; }

void document::record_id(element* e, const tool::ustring& id) {
  if (!e || id.is_empty()) return;
  ids_[id] = tool::weak_handle<element>(e);
}

void document::drop_id(element* e) {
  for (int i = ids_.size() - 1; i >= 0; --i)
    if (ids_.item_at(i).ptr() == e) ids_.remove_at(i);
}

element* document::element_by_id(const tool::ustring& id) {
  tool::weak_handle<element> recorded;
  // A miss walks every element in preorder and records each id on the way; with duplicate ids the
  // table keeps the last one seen, but the first one is answered.
  if (ids_.get(id, recorded) && recorded.ptr() && recorded.ptr()->get_attr_id() == id)
    return recorded.ptr();
  element* found = nullptr;
  for (element* e = first_element_child(); e; e = next_element_in_preorder(e, this)) {
    tool::ustring own = e->get_attr_id();
    if (own.is_empty()) continue;
    record_id(e, own);
    if (!found && own == id) found = e;
  }
  return found;
}

document_fragment::document_fragment() : element(tag::t_fragment) {
  flags |= element_flag::tree_root;
}

bool document_fragment::take_children(tool::array<tool::handle<node>>& out) {
  while (!children.is_empty()) {
    tool::handle<node> child = children[0];
    children.remove(0, 1);
    child->detach_from(this);
    out.push(child);
  }
  return true;
}

}  // namespace html
