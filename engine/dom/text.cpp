/*
 * Implements text and comment leaves that hold UTF-16 code units, with optional per-unit flags and
 * caret stepping over bookmarks. Changing the characters drops the block container's measure and
 * asks the view for a remeasure. Splitting and merging reshape the siblings through the parent's
 * child operations. A bookmark addresses a unit together with an after flag. Stepping forward from
 * before a unit reads it and moves to after it, stepping from after moves to before the next unit,
 * and running off either end hands the bookmark to position_before. step_code_point moves over a
 * surrogate pair as one step.
 */
#include "engine/dom/text.h"

#include <cwctype>

#include "engine/dom/assertion.h"
#include "engine/dom/element.h"
#include "engine/view/view.h"

namespace html {

text::text(tool::wchars source) { units.assign(source); }

// The address of a function-local static is a unique identity; comment has its own, so is_of_type
// can tell the two apart.
const void* text::type_tag() {
  static const char tag = 0;
  return &tag;
}

const void* comment::type_tag() {
  static const char tag = 0;
  return &tag;
}

bool text::set_chars(tool::wchars source, view* v) {
  // Unchanged text reports false and triggers no remeasure.
  if (units.to_slice().equal(source)) return false;
  tool::array<char16_t> copy;
  copy.assign(source);  // the source may lie inside our own array
  units = std::move(copy);
  element* container = block_container(true);
  if (v && container) {
    container->drop_measure(v);
    v->request_element_update(container, update_remeasure);
  }
  return true;
}

bool text::is_blank() const {
  // 0xA0 counts as content even where iswspace would class it as space.
  for (char16_t c : units)
    if (c == 0xA0 || !std::iswspace(wint_t(c))) return false;
  return true;
}

void text::append_text(tool::array<char16_t>& out, int) const {
  out.push_n(units.head(), units.length());
}

// Without force only inner positions 1..n-1 split, and force clamps to 0..n. For example, "abc"
// split at 1 keeps "a" and inserts "bc" right after it.
node* text::split_at(view* v, int position, bool force) {
  element* p = parent.ptr();
  if (!p) return nullptr;
  int n = units.length();
  if (!force && (position < 1 || position >= n)) return nullptr;
  if (position < 0) position = 0;
  if (position > n) position = n;
  // The tail is copied before the truncation that would discard its units.
  tool::handle<node> tail(new text(tool::wchars(units.head() + position, size_t(n - position))));
  units.size(position);
  p->insert_child(node_index + 1, tail.ptr(), v);
  return tail.ptr();
}

// Returns the length before the append, where the two texts meet: "ab" merged with "cd" returns 2.
int text::merge_with_next(view* v) {
  node* nn = next_sibling();
  PV_ENGINE_ASSERT(nn && nn->is_text());
  // The handle keeps the sibling alive through its own removal while its chars are being read.
  tool::handle<node> next(nn);
  int meet = units.length();
  tool::wchars tail = next->chars();
  units.push_n(tail.start, int(tail.length));
  // The sibling is removed with no view, and a single remeasure is then requested for the owner.
  next->remove(true, nullptr);
  if (v)
    if (element* owner = parent.ptr()) v->request_element_update(owner, update_remeasure);
  return meet;
}

tool::handle<node> text::clone() const { return new text(units.to_slice()); }
tool::handle<node> comment::clone() const { return new comment(units.to_slice()); }

bool text::set_char_flag(int index, uint16_t value) {
  // The flag array is resized to the unit count on demand, even when the index then turns out to
  // be out of range.
  if (char_flags.length() != units.length()) char_flags.size(units.length());
  if (index < 0 || index >= char_flags.length() || char_flags[index] == value) return false;
  char_flags[index] = value;
  return true;
}

uint16_t text::char_flag(int index) const {
  // A unit without a stored flag reads 0.
  return index >= 0 && index < char_flags.length() ? char_flags[index] : 0;
}

bookmark text::first_position() { return bookmark(this, 0, false); }

bookmark text::last_position() {
  // The last position is after the last unit; empty text has only the position before 0.
  return units.is_empty() ? bookmark(this, 0, false) : bookmark(this, units.length() - 1, true);
}

bool text::step_forward(bookmark& b, char16_t& out) {
  out = 0;
  int pos = b.read_pos();
  if (b.after) {
    b.after = false;
    b.pos = pos + 1;
    // Moving past the last unit leaves this node through position_before(true).
    if (b.pos > units.length() - 1) b = position_before(true);
  } else if (pos >= 0 && pos < units.length()) {
    out = units[pos];
    b.after = true;
  } else {
    b = position_before(true);
  }
  return true;
}

bool text::step_backward(bookmark& b, char16_t& out) {
  out = 0;
  int pos = b.read_pos();
  if (b.after) {
    if (pos >= 0 && pos < units.length()) {
      out = units[pos];
      b.after = false;
    } else {
      b = position_before(false);
    }
  } else {
    b.after = true;
    b.pos = pos - 1;
    // Before unit 0 there is nothing to step back to, so the bookmark leaves through
    // position_before(false).
    if (b.pos < 0) b = position_before(false);
  }
  return true;
}

char16_t text::char_at(const bookmark& b) const {
  int pos = b.read_pos();
  return pos >= 0 && pos < units.length() ? units[pos] : 0;
}

// Valid positions stay unchanged and return 0. A position past the end becomes "after the last
// unit" and returns n-1, and anything else, including empty text, becomes before 0.
int text::clamp_position(bookmark& b) const {
  int pos = b.read_pos();
  int n = units.length();
  if (n > 0 && pos >= 0 && pos < n) return 0;
  if (n > 0 && pos >= n) {
    b.pos = n - 1;
    b.after = true;
    return n - 1;
  }
  b.pos = 0;
  b.after = false;
  return 0;
}

// Turns an "after" bookmark into the "before" form on the next code point, so a bookmark after a
// high surrogate at 3 becomes before 5.
void text::normalize_position(bookmark& b) const {
  if (!b.after) return;
  int pos = b.read_pos();
  if (pos < 0) pos = 0;
  if (pos > units.length()) pos = units.length();
  if (!step_code_point(units.to_slice(), pos, true)) pos = units.length();
  b.pos = pos;
  b.after = false;
}

bool step_code_point(tool::wchars units, int& index, bool forward) {
  int n = int(units.length);
  if (forward) {
    if (index >= n) {
      index = n;
      return false;
    }
    // A high surrogate (D800–DBFF) advances two units; the clamp on the next line covers a lone
    // one at the very end.
    index += units.start[index] >= 0xD800 && units.start[index] <= 0xDBFF ? 2 : 1;
    if (index > n) index = n;
    return true;
  }
  if (index <= 0) {
    index = 0;
    return false;
  }
  --index;
  // A low surrogate (DC00–DFFF) with a unit before it takes one more step back, so the pair is
  // crossed as one.
  if (index > 0 && units.start[index] >= 0xDC00 && units.start[index] <= 0xDFFF) --index;
  return true;
}

}  // namespace html
