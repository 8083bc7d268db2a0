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
  shown_document() { doc->set_view(v.ptr()); }
  ~shown_document() {
    v->clear_update_queue();
    doc->set_view(nullptr);
  }
};

}  // namespace html::testing
