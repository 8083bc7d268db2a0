/*
 * Implements the layout record and its element lists. The shared empty record is left untouched by
 * reset, drop_cache and floats_context. Both lists hold weak handles, so entries of destroyed
 * elements read as null and are skipped.
 */
#include "engine/layout/layout_data.h"

#include "engine/dom/element.h"

namespace html {

layout_data* layout_data::empty_record() {
  // Created once on the first call; the extra reference keeps the shared record from ever being
  // freed.
  static layout_data* shared = [] {
    auto* r = new layout_data();
    r->add_ref();  // held for the life of the process
    return r;
  }();
  return shared;
}

void layout_data::reset() {
  // Any record other than the shared one takes every field from a fresh record, including floats,
  // positioned list, scrollbars and hit cache.
  if (is_empty_record()) return;
  *this = layout_data();
}

void layout_data::drop_cache() {
  if (is_empty_record()) return;
  min_content_width = max_content_width = int_unset;
  min_content_height = max_content_height = int_unset;
}

floats_ctx* layout_data::floats_context(element* owner, bool create) {
  if (!floats && create && !is_empty_record()) floats = new floats_ctx(owner);
  return floats.ptr();
}

namespace {
bool list_holds(const tool::array<tool::weak_handle<element>>& list, const element* e) {
  for (const tool::weak_handle<element>& w : list)
    if (w.ptr() == e) return true;
  return false;
}

// Entries are tested from the last added, which lies on top.
element* list_hit_test(const tool::array<tool::weak_handle<element>>& list, view* v, point p) {
  // Walks backwards so the entry added last, which lies on top, is tested first, at its element's
  // own position.
  for (int i = list.length() - 1; i >= 0; --i) {
    element* e = list[i].ptr();
    if (!e) continue;
    point at = e->position();
    if (element* hit = e->hit_test(v, p.x - at.x, p.y - at.y, true)) return hit;
  }
  return nullptr;
}
}  // namespace

floats_ctx::floats_ctx(element* owner) : owner_(owner) {}

element* floats_ctx::owner() const { return owner_.ptr(); }

void floats_ctx::add_left(element* e, point at) {
  if (e && !holds(e)) left_.push(entry{tool::weak_handle<element>(e), at});
}

void floats_ctx::add_right(element* e, point at) {
  if (e && !holds(e)) right_.push(entry{tool::weak_handle<element>(e), at});
}

void floats_ctx::reset() {
  left_.clear();
  right_.clear();
}

namespace {
bool floats_hold(const tool::array<floats_ctx::entry>& list, const element* e) {
  for (const floats_ctx::entry& f : list)
    if (f.target.ptr() == e) return true;
  return false;
}

element* floats_hit_test(const tool::array<floats_ctx::entry>& list, view* v, point p) {
  for (int i = list.length() - 1; i >= 0; --i) {
    element* e = list[i].target.ptr();
    if (!e) continue;
    // Floats are tested at the offset stored when they were placed, not at the element's position.
    if (element* hit = e->hit_test(v, p.x - list[i].at.x, p.y - list[i].at.y, true)) return hit;
  }
  return nullptr;
}
}  // namespace

bool floats_ctx::holds(const element* e) const { return floats_hold(left_, e) || floats_hold(right_, e); }

element* floats_ctx::hit_test(view* v, point p) const {
  // Right floats are tested before left ones.
  if (element* hit = floats_hit_test(right_, v, p)) return hit;
  return floats_hit_test(left_, v, p);
}

void positioned_list::add(view*, element* container, element* e) {
  if (!e || holds(e)) return;
  entries_.push(tool::weak_handle<element>(e));
  // The element links back to the container, and remove() releases that link.
  e->positioning_container = container;
}

void positioned_list::remove(element* e) {
  for (int i = 0; i < entries_.length(); ++i)
    if (entries_[i].ptr() == e) {
      e->positioning_container.release();
      entries_.remove(i);
      return;
    }
}

bool positioned_list::holds(const element* e) const { return list_holds(entries_, e); }

void positioned_list::place(view* v) {
  // Walking backwards means removing a dead entry skips nothing; the strong handle keeps the
  // element alive while ensure_layout runs.
  for (int i = entries_.length() - 1; i >= 0; --i) {
    tool::handle<element> e(entries_[i].ptr());
    if (!e) {
      entries_.remove(i);
      continue;
    }
    e->ensure_layout(v);
  }
}

element* positioned_list::hit_test(view* v, point p) const { return list_hit_test(entries_, v, p); }

}  // namespace html
