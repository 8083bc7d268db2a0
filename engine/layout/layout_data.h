// The per-element layout record. Layout creates an element's own record when it first
// measures the element; until then the element holds the shared empty record. The box
// fields are what geometry and size queries read.
#pragma once

#include <cstdint>

#include "engine/foundation/array.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/weak.h"
#include "engine/layout/box_geometry.h"
#include "engine/style/scrollbar.h"

namespace html {

class element;
class view;

// The floated elements of an element that owns floats, one list per side, in the order
// they were placed, each with its offset in the owner's content coordinates.
class floats_ctx : public tool::resource {
public:
  explicit floats_ctx(element* owner);
  void add_left(element* e, point at);
  void add_right(element* e, point at);
  // Empties both lists; layout places the floats again.
  void reset();
  bool is_empty() const { return left_.is_empty() && right_.is_empty(); }
  int count() const { return left_.length() + right_.length(); }
  bool holds(const element* e) const;
  // The topmost float under the point (in the owner's content coordinates), or null.
  element* hit_test(view* v, point p) const;
  element* owner() const;

  struct entry {
    tool::weak_handle<element> target;
    point at;
  };
  const tool::array<entry>& left() const { return left_; }
  const tool::array<entry>& right() const { return right_; }

private:
  tool::weak_handle<element> owner_;
  tool::array<entry> left_, right_;
};

// The positioned descendants placed against an element, in the order they were added.
// Layout sets each entry's position in the container's content coordinates.
class positioned_list {
public:
  // Appends the element unless the list holds it; the element remembers the container.
  void add(view* v, element* container, element* e);
  // Takes the element out and clears its container link; nothing when it is absent.
  void remove(element* e);
  bool holds(const element* e) const;
  bool is_empty() const { return entries_.is_empty(); }
  int length() const { return entries_.length(); }
  void reset() { entries_.clear(); }
  // Makes the layout of every entry still alive current; dead entries are dropped.
  void place(view* v);
  // The topmost entry under the point (container content coordinates), or null.
  element* hit_test(view* v, point p) const;

private:
  tool::array<tool::weak_handle<element>> entries_;
};

// The element's two scrollbars; the record owns them.
struct scrollbar_record {
  tool::handle<scrollbar> vertical, horizontal;
  bool has_any() const { return bool(vertical) || bool(horizontal); }
  bool hits(int x, int y) const {
    return (vertical && vertical->contains(x, y)) || (horizontal && horizontal->contains(x, y));
  }
  // The bars lose their cached drawing resources when the element drops its styles.
  void reset_bars() {
    if (horizontal) horizontal->reset();
    if (vertical) vertical->reset();
  }
};

class layout_data : public tool::resource {
public:
  static layout_data* empty_record();
  bool is_empty_record() const { return this == empty_record(); }

  // Forgets what was measured and placed.
  virtual void reset();
  // Forgets the intrinsic measures, which are measured again on the next request.
  virtual void drop_cache();
  bool is_measured() const { return valid; }
  // The floats context, created on request; null on the shared empty record.
  floats_ctx* floats_context(element* owner, bool create);

  // Position of the content box in the layout parent's content box, and the content size.
  int x = 0, y = 0;
  int width = 0, height = 0;
  // The size before the last measure, to notice size changes.
  int prev_width = 0, prev_height = 0;
  // The content width and height the element was last asked to take.
  int asked_width = int_unset, asked_height = int_unset;
  // The five layers around the content; the fifth is layout's own and only summed.
  int_sides margin, border, padding, scrollbar, extra;
  // Four per-side values layout keeps beside the layers (the padding box's reach).
  int_sides edge_values;
  // Offsets that alignment applies to overflowing content.
  int content_x = 0, content_y = 0;
  // Extent of the overflowing content; int_unset while undefined.
  int overflow_width = int_unset, overflow_height = int_unset;
  int min_content_width = int_unset, max_content_width = int_unset;
  int min_content_height = int_unset, max_content_height = int_unset;
  // The inner rectangle layout keeps for target areas.
  int_rect inner;
  // Where layout puts the baseline of an element without line metrics: added to the
  // top and the bottom of its height.
  int baseline_top = 0, baseline_bottom = 0;
  // Scroll offset of the content.
  int scroll_x = 0, scroll_y = 0;
  bool valid = false;

  tool::handle<floats_ctx> floats;
  positioned_list positioned;
  scrollbar_record scrollbars;
  // The cached hit-test object of layout; teardown releases it.
  tool::handle<tool::resource> hit_cache;
};

}  // namespace html
