/*
 * Implements the operations on the two-word UI state. add and remove keep the coupled bit pairs
 * consistent, set_bits writes without any coupling, and three setters handle exclusive pairs and
 * report whether the partner was set. A name table maps each pseudo-class name to a single bit in
 * one of the two words. add and remove first mask the high word with high_writable, so other high
 * bits pass through them untouched.
 */
#include "engine/dom/ui_state.h"

#include <cstring>

namespace html {

void ui_state::add(uint32_t low_mask, uint32_t high_mask) {
  high_mask &= state::high_writable;
  low |= low_mask;
  high |= high_mask;
  // The added mask decides which member survives; when both members are in it, the first tested
  // wins. Adding expanded|collapsed leaves only expanded.
  if (low_mask & state::expanded) low &= ~state::collapsed;
  else if (low_mask & state::collapsed) low &= ~state::expanded;
  if (high_mask & state::forced_tab_stop) high &= ~state::never_focusable;
  else if (high_mask & state::never_focusable) high &= ~state::forced_tab_stop;
  if (high_mask & state::content_editable) high &= ~state::content_non_editable;
  else if (high_mask & state::content_non_editable) high &= ~state::content_editable;
  if (low_mask & state::checked) low &= ~state::unchecked;
  else if (low_mask & state::unchecked) low &= ~state::checked;
}

void ui_state::remove(uint32_t low_mask, uint32_t high_mask) {
  high_mask &= state::high_writable;
  // The old word is kept so that only a bit that was actually set hands over to its partner.
  uint32_t before = low;
  low &= ~low_mask;
  high &= ~high_mask;
  // Removing both members of the pair clears both, with no hand-over.
  bool both = (low_mask & state::expanded) && (low_mask & state::collapsed);
  if (both) return;
  // Only the expanded/collapsed pair hands over on removal; the other coupled pairs are simply
  // cleared.
  if ((low_mask & state::expanded) && (before & state::expanded)) low |= state::collapsed;
  else if ((low_mask & state::collapsed) && (before & state::collapsed)) low |= state::expanded;
}

// Writes both words as given, with no high_writable mask and no pair resolution.
void ui_state::set_bits(uint32_t low_mask, uint32_t high_mask, bool on) {
  if (on) {
    low |= low_mask;
    high |= high_mask;
  } else {
    low &= ~low_mask;
    high &= ~high_mask;
  }
}

namespace {
// Clearing touches only the bit itself and reports false. Setting also clears the partner and
// reports whether it had been set.
bool set_pair(uint32_t& word, uint32_t bit, uint32_t& partner_word, uint32_t partner, bool on) {
  if (!on) {
    word &= ~bit;
    return false;
  }
  word |= bit;
  bool had = partner_word & partner;
  partner_word &= ~partner;
  return had;
}
}  // namespace

bool ui_state::set_ltr(bool on) { return set_pair(low, state::ltr, low, state::rtl, on); }
bool ui_state::set_rtl(bool on) { return set_pair(low, state::rtl, low, state::ltr, on); }
bool ui_state::set_content_editable(bool on) {
  return set_pair(high, state::content_editable, high, state::content_non_editable, on);
}

namespace {
struct state_row {
  const char* name;
  bool high;
  uint32_t mask;
};
// Searched linearly by exact, case-sensitive name. Some bits, such as forced_tab_stop and
// never_focusable, have no name here.
constexpr state_row state_rows[] = {
    {"link", false, state::link}, {"hover", false, state::hover}, {"active", false, state::active},
    {"focus", false, state::focus}, {"visited", false, state::visited},
    {"current", false, state::current}, {"checked", false, state::checked},
    {"disabled", false, state::disabled}, {"read-only", false, state::read_only},
    {"expanded", false, state::expanded}, {"collapsed", false, state::collapsed},
    {"incomplete", false, state::incomplete}, {"animating", false, state::animating},
    {"focusable", false, state::focusable}, {"anchor", false, state::anchor},
    {"synthetic", false, state::synthetic}, {"owns-popup", false, state::owns_popup},
    {"tab-focus", false, state::tab_focus}, {"empty", false, state::empty},
    {"busy", false, state::busy}, {"drag-over", false, state::drag_over},
    {"drop-target", false, state::drop_target}, {"moving", false, state::moving},
    {"copying", false, state::copying}, {"drag-source", false, state::drag_source},
    {"drop-marker", false, state::drop_marker}, {"popup", false, state::popup},
    {"ltr", false, state::ltr}, {"rtl", false, state::rtl}, {"ready", false, state::ready},
    {"unchecked", false, state::unchecked}, {"invalid", true, state::invalid},
    {"selected", true, state::selected}, {"owns-focus", true, state::owns_focus},
    {"content-non-editable", true, state::content_non_editable},
    {"content-editable", true, state::content_editable}, {"node", true, state::node},
    {"has-children", true, state::has_children}, {"has-child", true, state::has_child},
};
}  // namespace

bool state_name_to_bits(const char* name, ui_state& out) {
  // The output is cleared first, so an unknown or null name leaves an empty state.
  out = {};
  if (!name) return false;
  for (const state_row& r : state_rows)
    if (std::strcmp(r.name, name) == 0) {
      (r.high ? out.high : out.low) = r.mask;
      return true;
    }
  return false;
}

}  // namespace html
