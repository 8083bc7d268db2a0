// A small tree builder for the document-model tests: a document shown in a recording
// view, and helpers that make elements and text nodes.
#pragma once

#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/names/names_init.h"
#include "engine/dom/names/tags.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/text.h"
#include "engine/view/view.h"

namespace html::testing {

inline tool::handle<element> make(int tag_id) { return tool::handle<element>(new element(tag_id)); }

inline tool::handle<text> make_text(const char16_t* s) {
  return tool::handle<text>(new text(tool::wchars::from_cstr(s)));
}

struct shown_document {
  tool::handle<view> v{new view()};
  tool::handle<document> doc{new document()};
  shown_document() {
    doc->set_view(v.ptr());
    v->set_doc(doc.ptr());
  }
  ~shown_document() {
    v->clear_update_queue();
    doc->set_view(nullptr);
  }
};

// A block with a given box, standing in for layout's block kinds: it has a box of its own
// and hit-tests its children from the topmost (last) down, each strictly in its box.
class box_element : public element {
public:
  explicit box_element(int tag_id) : element(tag_id) {}
  bool is_block() const override { return true; }
  element* hit_test_children(view* v, int x, int y, bool) override {
    for (element* c = last_element_child(); c; c = prev_element_child(c)) {
      point at = c->position();
      if (element* hit = c->hit_test(v, x - at.x, y - at.y, true)) return hit;
    }
    return nullptr;
  }
};

// A measured, visible block style; tests change copies of it.
inline tool::handle<html::style> block_style() {
  tool::handle<html::style> s(new html::style());
  s->display = display_block;
  s->visibility = visibility_visible;
  return s;
}

// Gives `e` a measured box: content at (x, y) in its parent, `w` by `h`.
inline void give_box(element* e, int x, int y, int w, int h, html::style* s = nullptr) {
  tool::handle<layout_data> l(new layout_data());
  l->x = x;
  l->y = y;
  l->width = w;
  l->height = h;
  l->valid = true;
  e->layout = l;
  e->style = s ? tool::handle<html::style>(s) : block_style();
  e->computed_style = e->style;
  e->flags |= element_flag::measured | element_flag::layout_valid;
}

inline tool::handle<element> make_box(int tag_id, element* parent, int x, int y, int w, int h) {
  tool::handle<element> e(new box_element(tag_id));
  if (parent) parent->append_child(e.ptr(), nullptr);
  give_box(e.ptr(), x, y, w, h);
  return e;
}

}  // namespace html::testing
