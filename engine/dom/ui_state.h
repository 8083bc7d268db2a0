// The 64-bit UI state word: two 32-bit masks with named bits, coupled pairs that exclude
// each other on add, and partners that take over on remove.
#pragma once

#include <cstdint>

namespace html {

namespace state {
// Low word.
constexpr uint32_t link = 0x1, hover = 0x2, active = 0x4, focus = 0x8, visited = 0x10,
                   current = 0x20, checked = 0x40, disabled = 0x80, read_only = 0x100,
                   expanded = 0x200, collapsed = 0x400, incomplete = 0x800, animating = 0x1000,
                   focusable = 0x2000, anchor = 0x4000, synthetic = 0x8000, owns_popup = 0x10000,
                   tab_focus = 0x20000, empty = 0x40000, busy = 0x80000, drag_over = 0x100000,
                   drop_target = 0x200000, moving = 0x400000, copying = 0x800000,
                   drag_source = 0x1000000, drop_marker = 0x2000000, popup = 0x8000000,
                   ltr = 0x10000000, rtl = 0x20000000, ready = 0x40000000,
                   unchecked = 0x80000000u;
// High word.
constexpr uint32_t invalid = 0x1, forced_tab_stop = 0x2, never_focusable = 0x4, selected = 0x8,
                   hover_extras = 0xF0, root_document = 0x800000, owns_focus = 0x1000000,
                   content_non_editable = 0x2000000, content_editable = 0x4000000,
                   node = 0x8000000, unfocusable = 0x10000000, has_children = 0x20000000,
                   has_child = 0x40000000, document = 0x80000000u;
// The high bits that the word's operations may write or test.
constexpr uint32_t high_writable = 0x070000FF;
}  // namespace state

struct ui_state {
  uint32_t low = 0;
  uint32_t high = 0;

  // Adds the bits, then resolves the coupled pairs.
  void add(uint32_t low_mask, uint32_t high_mask);
  // Clears the bits; a removed member of the expanded/collapsed pair hands over to its
  // partner unless both were removed.
  void remove(uint32_t low_mask, uint32_t high_mask);
  // Sets or clears without coupling.
  void set_bits(uint32_t low_mask, uint32_t high_mask, bool on);
  bool test(uint32_t low_mask, uint32_t high_mask) const {
    return (low & low_mask) || (high & high_mask & state::high_writable);
  }
  bool test(const ui_state& mask) const { return test(mask.low, mask.high); }
  bool test_none(const ui_state& mask) const { return !test(mask); }
  // Each sets or clears its bit; setting clears the partner and answers whether the
  // partner was set.
  bool set_ltr(bool on);
  bool set_rtl(bool on);
  bool set_content_editable(bool on);

  friend bool operator==(const ui_state& a, const ui_state& b) {
    return a.low == b.low && a.high == b.high;
  }
};

// The bits of a state name (the pseudo-class names); false for an unknown name.
bool state_name_to_bits(const char* name, ui_state& out);

}  // namespace html
