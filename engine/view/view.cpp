/*
 * Implements the view members the document model calls. Most notifications only append a record to
 * a public array (content notes, refreshed areas, focus, scrolls, timers, size notes, posted
 * events) for the view's own passes to consume, and request_idle only counts. The update queue and
 * posted events ask for idle only when their array was empty, so one request covers a batch.
 * Restyles track one pending root that widens to an enclosing element. The event handlers report
 * operation_not_available, and immediate restyling and font metrics throw engine_assertion.
 */
#include "engine/view/view.h"

#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/not_available.h"
#include "engine/foundation/windowed.h"

namespace html {

view::view() = default;
view::~view() = default;

void view::request_element_update(element* e, int kind) {
  // Null or kind 0 does nothing; a detached non-document only drops its measure, and an element of
  // another view is ignored.
  if (!e || kind == 0) return;
  if (!e->is_connected() && !e->is_document()) {
    e->drop_measure(nullptr);
    return;
  }
  if (e->get_view() != this) return;
  for (queued_update& q : queue_)
    if (q.target.ptr() == e) {
      // An element already queued keeps the larger kind: queued with 2 and asked again with 4 it
      // becomes 4, and a later 1 leaves it at 4.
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
  // A null e never matches, so it answers true even while no pass runs.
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
  // Already at (x, y): no hook, record or refresh, but still true.
  if (now.x == x && now.y == y) return true;
  // The hook takes offsets from the content origin: x 120 with content_x 20 passes 100.
  e->scrollbars_hook(this, x - e->layout->content_x, y - e->layout->content_y, false);
  scrolls.push(scroll_request{e, x, y, mode, extra});
  refresh_area(e);
  return true;
}

document* view::doc() const { return static_cast<document*>(root_.ptr()); }
void view::set_doc(document* d) { root_ = d; }

// A timer started again for the same element and id replaces the earlier one.
void view::start_timer(element* e, int ms, int id) {
  // Matching is by element and id together; the same id on another element starts a separate
  // timer.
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
  // Only child windows that are behavior::windowed and host exactly e match.
  for (iwindow* w : child_windows)
    if (auto* hosted = dynamic_cast<behavior::windowed*>(w))
      if (hosted->element == static_cast<event_target*>(e)) return w;
  return nullptr;
}

element* view::find_popup_element(const element* root) const {
  // Walking from the end finds the newest popup first, as the array is kept oldest first.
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

#include "engine/dom/assertion.h"
#include "engine/dom/element_child_pass.h"
#include "engine/dom/names/tags.h"
#include "engine/view/engine_options.h"

namespace html {

namespace {
// Drops the styles of an element that has them and of its element children below it.
void drop_styles_below(element* e) {
  // An element missing either style stops the descent, so nothing below it is visited.
  if (e->style->is_null() || e->computed_style->is_null()) return;
  // With bit 0 of the option set, frame children keep their styles and are not descended into.
  const bool skip_frames = engine_option(option_frame_isolation) & 0x1;
  for_each_unseen_child(e, [&](element* c) {
    if (!(skip_frames && c->tag_id() == tag::t_frame)) drop_styles_below(c);
  });
  e->flags &= ~element_flag::child_has_transform;
  e->drop_styles();
}

bool strictly_inside(const element* inner, const element* outer) {
  // An element is not strictly inside itself.
  return inner != outer && inner->is_descendant_of(outer, false);
}
}  // namespace

void view::request_restyle(element* e) {
  if (!e) return;
  tool::handle<element> held(e);
  element* root = restyle_root_.ptr();
  // At once: a pending root inside e is released and e is updated now; with no root e is updated
  // now; otherwise nothing runs. The base ensure_style_and_update throws, so this mode needs a
  // view that overrides it.
  if (engine_option(option_restyle_at_once)) {
    if (root && strictly_inside(root, e)) {
      restyle_root_.release();
      ensure_style_and_update(e);
    } else if (!root) {
      ensure_style_and_update(e);
    }
  } else if (root) {
    // Deferred: a root inside e widens to e (a pending li becomes its ul); a request on e inside
    // the root, or elsewhere, leaves the root as it is.
    if (strictly_inside(root, e)) restyle_root_ = e;
  } else {
    restyle_root_ = e;
    request_idle();
  }
  drop_styles_below(e);
}

element* view::pending_restyle_root() const { return restyle_root_.ptr(); }

void view::ensure_style_and_update(element*) {
  throw engine_assertion("restyling at once needs the style binding of the element");
}

bool view::pass_contains(const element* e) const {
  for (const tool::handle<element>& r : relaid_out)
    if (strictly_inside(e, r.ptr())) return true;
  return false;
}

void view::defer_scroll(element* e, int x, int y, bool smooth, int extra) {
  if (!e) return;
  for (pending_scroll& p : pending_scrolls)
    if (p.target.ptr() == e) {
      p.x = x;
      p.y = y;
      p.smooth = smooth;
      p.extra = extra;
      return;
    }
  pending_scrolls.push(pending_scroll{e, x, y, smooth, extra});
}

// The base accepts every point of the hit box.
bool view::hit_hook(element*, int, int) { return true; }

element* view::element_at(int x, int y) {
  document* d = doc();
  if (!d) return nullptr;
  point at = d->position();
  // View to document coordinates: (150, 80) with the document at (10, 20) hit-tests (140, 60).
  return d->hit_test(this, x - at.x, y - at.y, true);
}

point view::placed_position(element* e) {
  if (!e || !e->placement) return point{};
  // Undefined placement coordinates count as 0.
  return point{defined_or_zero(e->placement->x), defined_or_zero(e->placement->y)};
}

}  // namespace html

namespace html {

void view::note_content_size(element* e, bool vertical, int size) {
  content_sizes.push(size_note{e, vertical, size});
}

void view::announce_size_change(element* e) { size_changes.push(e); }

void view::post_behavior_event(element* e, uint32_t code, uint32_t reason, bool replace) {
  if (replace)
    for (int i = posted_events.length() - 1; i >= 0; --i) {
      const posted_event& p = posted_events[i];
      if (p.target.ptr() == e && p.code == code && p.reason == reason) posted_events.remove(i);
    }
  // Checked after the removals, so replacing the only queued event asks for idle again.
  if (posted_events.is_empty()) request_idle();
  posted_events.push(posted_event{e, code, reason});
}

}  // namespace html

namespace html {

bool view::font_line_metrics(const html::style&, int&, int&) {
  throw engine_assertion("font metrics need the window host's fonts");
}

void view::clear_update_queue() { queue_.clear(); }
element* view::hover_element() const { return hover_.ptr(); }
element* view::focus_element() const { return focus_.ptr(); }
element* view::capture_element() const { return capture_.ptr(); }

}  // namespace html
