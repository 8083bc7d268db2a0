#include "engine/view/view.h"

#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/not_available.h"
#include "engine/foundation/windowed.h"

namespace html {

view::view() = default;
view::~view() = default;

void view::request_element_update(element* e, int kind) {
  if (!e || kind == 0) return;
  if (!e->is_connected() && !e->is_document()) {
    e->drop_measure(nullptr);
    return;
  }
  if (e->get_view() != this) return;
  for (queued_update& q : queue_)
    if (q.target.ptr() == e) {
      if (kind > q.kind) q.kind = kind;
      return;
    }
  if (queue_.is_empty()) request_idle();
  queue_.push(queued_update{e, kind});
}

int view::queued_kind(const element* e) const {
  for (const queued_update& q : queue_)
    if (q.target.ptr() == e) return q.kind;
  return 0;
}

bool view::outside_layout_pass(element* e, int flag) {
  if (e && e == pass_element_) {
    pass_flags_ |= flag;
    return false;
  }
  return true;
}

void view::notify_content_changed(element* e, int kind) { content_notes.push(content_note{e, kind}); }
void view::refresh_area(element* e) { refreshed.push(e); }
void view::async_focus(element* e) { pending_focus.push(e); }

// Smooth scrolling steps through an animation; until the view animates, every mode
// arrives at the position at once, and the request is kept for the view's own passes.
bool view::scroll_element(int x, int y, element* e, int mode, bool, int extra) {
  if (!e) return false;
  point now = e->scroll_offset();
  if (now.x == x && now.y == y) return true;
  if (!e->layout->is_empty_record()) {
    e->layout->scroll_x = x - e->layout->content_x;
    e->layout->scroll_y = y - e->layout->content_y;
  }
  scrolls.push(scroll_request{e, x, y, mode, extra});
  refresh_area(e);
  return true;
}

document* view::doc() const { return static_cast<document*>(root_.ptr()); }
void view::set_doc(document* d) { root_ = d; }

// A timer started again for the same element and id replaces the earlier one.
void view::start_timer(element* e, int ms, int id) {
  for (element_timer& t : timers)
    if (t.target.ptr() == e && t.id == id) {
      t.ms = ms;
      return;
    }
  timers.push(element_timer{e, ms, id});
}

bool view::handle_element_event_a(element*, event&) {
  operation_not_available("html::view::handle_element_event_a");
}

bool view::handle_element_event_b(element*, event&) {
  operation_not_available("html::view::handle_element_event_b");
}

// Only child windows exist so far; popup and frame windows join when the view shows them.
iwindow* view::window_of(element* e) const {
  if (!e) return nullptr;
  for (iwindow* w : child_windows)
    if (auto* hosted = dynamic_cast<behavior::windowed*>(w))
      if (hosted->element == static_cast<event_target*>(e)) return w;
  return nullptr;
}

element* view::find_popup_element(const element* root) const {
  for (int i = popup_windows.length() - 1; i >= 0; --i) {
    const popup_window& p = popup_windows[i];
    if (p.visible && root && p.root.ptr() == root) return p.owner.ptr();
  }
  return nullptr;
}

void view::set_hover(element* e) { hover_ = e; }
void view::set_focus(element* e) { focus_ = e; }
void view::set_capture(element* e) { capture_ = e; }

}  // namespace html
