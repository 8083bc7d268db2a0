// The document element and the document fragment, as far as the element and the tree
// operations need them: the document answers for itself and its view and keeps the id
// table; a fragment holds a detached list of nodes.
#pragma once

#include "engine/dom/element.h"
#include "engine/foundation/hash_table.h"

namespace html {

class document : public element {
public:
  document();
  bool is_document() const override { return true; }
  document* get_document() const override { return const_cast<document*>(this); }
  std::string_view type_name() const override { return "html::document"; }

  // The view that shows this document; null when none does.
  void set_view(view* v) { view_ = v; }
  view* shown_in() const { return view_; }

  void record_id(element* e, const tool::ustring& id);
  void drop_id(element* e);
  element* element_by_id(const tool::ustring& id);

private:
  view* view_ = nullptr;  // the view owns the document and clears this when it lets go
  tool::hash_table<tool::ustring, tool::weak_handle<element>> ids_{32};
};

class document_fragment : public element {
public:
  document_fragment();
  bool is_fragment() const override { return true; }
  bool take_children(tool::array<tool::handle<node>>& out) override;
};

}  // namespace html
