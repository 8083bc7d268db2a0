// The part of the view that the document model talks to: the element update queue, the
// content-change notifications, the running layout pass, and the hover, focus and
// capture references. The view subsystem builds the rest around it.
#pragma once

#include <cstdint>

#include "engine/foundation/array.h"
#include "engine/foundation/event_target.h"
#include "engine/foundation/gui_view.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/weak.h"

namespace html {

class element;
class document;
class event;
class iwindow;
class style;

// Update kinds of the element update queue; an element queued twice keeps the larger.
enum update_kind : int {
  update_none = 0,
  update_restyle = 1,
  update_reposition = 2,
  update_content = 3,
  update_remeasure = 4,
  update_resolve = 5,
};

// Bits of the content-change notification.
enum content_change : int {
  change_children_added = 1,
  change_child_removed = 2,
  change_swapped = 3,
  change_style_refresh = 4,
};

// Flags recorded on a running layout pass entry.
enum layout_pass_flag : int {
  pass_child_inserted = 1,
  pass_child_removed = 2,
  pass_attribute_changed = 4,
  pass_state_changed = 8,
};

// The document model's view is the foundation's GUI view, so events and behaviors reach
// the elements it shows.
class view : public gui_view {
public:
  view();
  ~view() override;

  struct queued_update {
    tool::handle<element> target;
    int kind = 0;
  };

  void request_element_update(element* e, int kind);
  const tool::array<queued_update>& update_queue() const { return queue_; }
  void clear_update_queue();
  int queued_kind(const element* e) const;

  // False when `e` is the element the running layout pass is laying out: the flag is
  // then recorded on the pass and the caller skips its own notifications.
  bool outside_layout_pass(element* e, int flag);
  void begin_layout_pass(element* e) { pass_element_ = e; pass_flags_ = 0; }
  void end_layout_pass() { pass_element_ = nullptr; }
  int layout_pass_flags() const { return pass_flags_; }
  bool layout_pass_running() const { return pass_element_ != nullptr; }

  // Notifications the view acts on; the base records them for the view's own passes.
  virtual void notify_content_changed(element* e, int kind);
  virtual void refresh_area(element* e);
  void request_idle() override { ++idle_requests; }
  virtual void element_leaving(element*) {}
  virtual void element_left(element*) {}
  // Moves the focus to `e` later, on the view's thread.
  virtual void async_focus(element* e);

  // The view's resolution per axis.
  float pixels_per_inch(bool vertical) const { return vertical ? ppi_y : ppi_x; }
  float ppi_x = 96, ppi_y = 96;
  // The size of the view's client area; 0 by 0 until a window gives it one.
  point client_size() const { return client_; }
  void set_client_size(point size) { client_ = size; }
  // Device pixels per device-independent pixel (1/96 in), per axis.
  float pixels_per_dip(bool vertical) const { return pixels_per_inch(vertical) / 96.0f; }
  // Whether device-independent pixels differ from device pixels here.
  bool scales() const { return ppi_x != 96 || ppi_y != 96; }

  // The line height and the ascent of the font of a used style; fonts belong to the
  // window host.
  virtual bool font_line_metrics(const html::style& s, int& line_height, int& ascent);

  // Size notifications of measuring: the content width or height an element was asked
  // to take changed, and an element's laid-out size changed.
  virtual void note_content_size(element* e, bool vertical, int size);
  virtual void announce_size_change(element* e);
  struct size_note {
    tool::handle<element> target;
    bool vertical = false;
    int size = 0;
  };
  tool::array<size_note> content_sizes;
  tool::array<tool::handle<element>> size_changes;
  // Behavior events posted for later dispatch on the view's thread; with `replace` an
  // equal event already queued is taken out first.
  struct posted_event {
    tool::handle<element> target;
    uint32_t code = 0, reason = 0;
  };
  virtual void post_behavior_event(element* e, uint32_t code, uint32_t reason, bool replace);
  tool::array<posted_event> posted_events;

  // Restyling on a measure request: the element becomes (or widens) the pending restyle
  // root and the styles below it are dropped; see engine option 423.
  void request_restyle(element* e);
  element* pending_restyle_root() const;
  // Brings the element's style up to date at once; style binding supplies it.
  virtual void ensure_style_and_update(element* e);

  // The elements the running update pass has laid out again.
  tool::array<tool::handle<element>> relaid_out;
  // True when `e` lies strictly inside one of them.
  bool pass_contains(const element* e) const;
  // Scroll requests kept for the update pass: one per element, the latest wins.
  struct pending_scroll {
    tool::handle<element> target;
    int x = 0, y = 0;
    bool smooth = false;
    int extra = 0;
  };
  void defer_scroll(element* e, int x, int y, bool smooth, int extra);
  tool::array<pending_scroll> pending_scrolls;

  // Whether a point on an element's hit box hits it; a view that shows shaped or
  // partly transparent content narrows it. The point is in the element's coordinates.
  virtual bool hit_hook(element* e, int x, int y);
  // The element under a point in view coordinates; null when none.
  virtual element* element_at(int x, int y);
  // Where the view keeps an element with an explicit placement, in view coordinates.
  virtual point placed_position(element* e);

  // Scrolls the element's content so that its scroll offset is (x, y); true. Mode 2
  // scrolls at once, 3 smoothly, 0 as the element's style says.
  struct scroll_request {
    tool::handle<element> target;
    int x = 0, y = 0, mode = 0, extra = 0;
  };
  virtual bool scroll_element(int x, int y, element* e, int mode, bool hide_popups, int extra);
  tool::array<scroll_request> scrolls;

  // The root document; null before one is loaded.
  document* doc() const;
  void set_doc(document* d);

  // Element timers: the view calls the element back when one is due.
  struct element_timer {
    tool::handle<element> target;
    int ms = 0;
    int id = 0;
  };
  virtual void start_timer(element* e, int ms, int id);
  tool::array<element_timer> timers;

  // The two handlers the event routing hands each element of an event's chain to
  // (through the element's accept_a and accept_b); true when the element takes the event.
  // The routing that answers them comes with the view's event pump.
  virtual bool handle_element_event_a(element* e, event& ev);
  virtual bool handle_element_event_b(element* e, event& ev);
  // The popup, frame or child window the view keeps for the element; null when none.
  virtual iwindow* window_of(element* e) const;

  // Popup windows the view shows, oldest first: the element shown as the window's root
  // and the element that owns it.
  struct popup_window {
    tool::weak_handle<element> root;
    tool::weak_handle<element> owner;
    bool visible = false;
  };
  tool::array<popup_window> popup_windows;
  // The owner of the newest visible popup window whose root is `root`; null when none.
  element* find_popup_element(const element* root) const;

  element* hover_element() const;
  element* focus_element() const;
  element* capture_element() const;
  void set_hover(element* e);
  void set_focus(element* e);
  void set_capture(element* e);

  struct content_note {
    tool::handle<element> target;
    int kind = 0;
  };
  tool::array<content_note> content_notes;
  tool::array<tool::handle<element>> refreshed;
  tool::array<tool::handle<element>> pending_focus;
  int idle_requests = 0;

private:
  tool::array<queued_update> queue_;
  element* pass_element_ = nullptr;
  int pass_flags_ = 0;
  tool::weak_handle<element> hover_, focus_, capture_;
  tool::weak_handle<element> root_;
  tool::weak_handle<element> restyle_root_;
  point client_;
};

}  // namespace html
