// The element operations that walk the tree along parent, UI-parent and child links,
// the grid look-up and the hand-over of events and windows to the view.
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/not_available.h"
#include "engine/foundation/ctl.h"
#include "engine/foundation/event_behavior.h"
#include "engine/view/view.h"

namespace html {

namespace {

// The UI parent as seen from a view: a popup shown in one of the view's popup windows
// leads to the owner of that window.
element* ui_parent_in(const element* e, view* v) {
  if (e->is_popup() && e->layout_parent_or_parent() && v)
    if (element* owner = v->find_popup_element(e)) return owner;
  element* owner = e->ui_owner.ptr();
  if (owner && owner->is_connected()) return owner;
  return e->parent.ptr();
}

class predicate_of : public element_predicate {
public:
  explicit predicate_of(const std::function<bool(element*)>& f) : f_(f) {}
  bool accepts(element* e) override { return f_(e); }

private:
  const std::function<bool(element*)>& f_;
};

class record_first : public element_predicate {
public:
  bool accepts(element* e) override {
    found = e;
    return true;
  }
  element* found = nullptr;
};

// Generated content joins the walks once elements generate it.
void no_generated_content(const element* e, const char* operation) {
  if (e->generated) operation_not_available(operation);
}

}  // namespace

element* element::ui_parent() const { return ui_parent_in(this, get_view()); }

// The walk reads the live child array, so a child that moves while the predicate runs
// can be offered again; the passes that need each child once keep a seen list.
bool element::visit(element_predicate& predicate) {
  no_generated_content(this, "html::element::visit (generated content)");
  tool::handle<element> hold(this);
  for (int i = 0; i < children.length(); ++i) {
    if (!children[i]->is_element()) continue;
    tool::handle<element> child(static_cast<element*>(children[i].ptr()));
    if (predicate.accepts(child.ptr())) return true;
  }
  return false;
}

bool element::visit_back(element_predicate& predicate) {
  no_generated_content(this, "html::element::visit_back (generated content)");
  tool::handle<element> hold(this);
  for (int i = children.length() - 1; i >= 0; --i) {
    if (i >= children.length() || !children[i]->is_element()) continue;
    tool::handle<element> child(static_cast<element*>(children[i].ptr()));
    if (predicate.accepts(child.ptr())) return true;
  }
  return false;
}

bool element::visit_with(const std::function<bool(element*)>& f) {
  predicate_of p(f);
  return visit(p);
}

element* element::first_visited() {
  record_first r;
  visit(r);
  return r.found;
}

element* element::last_visited() {
  record_first r;
  visit_back(r);
  return r.found;
}

bool element::visit_nodes(node_visitor& visitor) {
  no_generated_content(this, "html::element::visit_nodes (generated content)");
  tool::handle<element> hold(this);
  for (int i = 0; i < children.length(); ++i) {
    tool::handle<node> child(children[i]);
    if (visitor.visit(child.ptr())) return true;
  }
  return false;
}

bool element::is_ui_descendant_of(view* v, const element* other, bool include_self) const {
  if (!other) return false;
  const element* e = include_self ? this : layout_parent_or_parent();
  for (; e; e = ui_parent_in(e, v))
    if (e == other) return true;
  return false;
}

element* element::nearest_measured_box() {
  for (element* e = this; e; e = e->parent.ptr()) {
    if (e->is_block() && e->has_layout() && e->layout->width > 0 && e->layout->height > 0) return e;
    if (e->is_popup() || !e->parent.ptr()) return e;
  }
  return nullptr;
}

element* element::nearest_scroll_or_root(view* v) {
  for (element* e = this; e; e = e->parent.ptr()) {
    e->ensure_layout(v);
    if (e->is_atomic(v)) continue;
    const html::style& s = e->used_style(v);
    bool clips = style_value::read(s.overflow_x) != overflow_visible ||
                 style_value::read(s.overflow_y) != overflow_visible;
    if (e->is_table_section() || e->is_popup() || e->has_offset_pairs(v) || e->is_document() || clips)
      return e;
  }
  return nullptr;
}

element* element::nearest_table_section() {
  for (element* e = this; e; e = e->parent.ptr())
    if (e->is_table_section()) return e;
  return nullptr;
}

bool element::find_cell(const element* cell, int& row, int& column) {
  int rows = row_count(), columns = column_count();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (cell_at(r, c) == cell) {
        row = r;
        column = c;
        return true;
      }
  return false;
}

bool element::update_scrollbars_deferred(view* v) {
  update_scrollbars(v);
  return true;
}

int element::natural_width(view* v) {
  for (tool::handle<ctl> b = behaviors; b;) {
    tool::handle<ctl> next = b->next;
    int out = 0;
    if (b->get_natural_width(v, this, out)) return out;
    b = next;
  }
  return int_unset;
}

int element::natural_height(view* v) {
  for (tool::handle<ctl> b = behaviors; b;) {
    tool::handle<ctl> next = b->next;
    int out = 0;
    if (b->get_natural_height(v, this, out)) return out;
    b = next;
  }
  return int_unset;
}

bool element::accept_a(view* v, event& e) { return v && v->handle_element_event_a(this, e); }
bool element::accept_b(view* v, event& e) { return v && v->handle_element_event_b(this, e); }
iwindow* element::accept_visitor(view* v) { return v ? v->window_of(this) : nullptr; }

// A behavior may detach itself while it handles the event: the walk holds the current
// behavior and the one after it.
bool element::handle_behavior_event(view* v, event_behavior& e) {
  tool::handle<element> hold(this);
  tool::handle<ctl> b = behaviors;
  while (b) {
    tool::handle<ctl> next = b->next;
    if (b->handle_behavior_event(v, this, e)) return true;
    b = next;
  }
  return false;
}

}  // namespace html
