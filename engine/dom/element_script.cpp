// The element's interface parts for the script host and for style: its script object,
// and its style handed out on request, with the style resolution that needs.
//
// No style sheets exist yet, so resolution gives every element the initial-value style
// (see style::initial_style): the cascade, sibling sharing and the handling of a style
// that changes come with the style binding.
#include "engine/dom/assertion.h"
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/view/view.h"

namespace html {

// The script host answers a duplicate of the object an element keeps, which is exactly
// what this hands out; an element that has none (or a tree root, which never keeps
// one) answers false.
bool element::get_script_object(void*, qjs::hvalue& out) {
  if (!script_object.is_defined()) return false;
  out = script_object;
  return true;
}

html::style* element::provide_style(view* v, document* d) {
  if (!style->is_null()) return style.ptr();
  if (!d) d = get_document();
  if (!d) return style::null_style();
  resolve_style(v, d, true, false);
  return style.ptr();
}

namespace {

// The direction and editability an element takes from its parent when it gets a style.
void inherit_state(ui_state& own, const ui_state& parent) {
  if (parent.low & state::ltr) {
    own.low |= state::ltr;
    own.low &= ~state::rtl;
  } else if (parent.low & state::rtl) {
    own.low |= state::rtl;
    own.low &= ~state::ltr;
  }
  if (parent.high & state::content_editable) {
    own.high |= state::content_editable;
    own.high &= ~state::content_non_editable;
  }
}

class resolving_scope {
public:
  explicit resolving_scope(uint32_t& flags) : flags_(flags) { flags_ |= element_flag::resolving_style; }
  ~resolving_scope() { flags_ &= ~element_flag::resolving_style; }
  resolving_scope(const resolving_scope&) = delete;
  resolving_scope& operator=(const resolving_scope&) = delete;

private:
  uint32_t& flags_;
};

}  // namespace

html::style* element::resolve_style(view* v, document* d, bool notify, bool) {
  if (flags & element_flag::tearing_down) return style::null_style();
  resolving_scope resolving(flags);
  if (!(flags & element_flag::state_initialised)) init_state();
  if (element* p = parent.ptr()) {
    p->provide_style(v, is_document() ? p->get_document() : d);
    if (!computed_style->is_null()) return computed_style.ptr();
    inherit_state(state, p->state);
  }
  if (!d) return style.ptr();
  html::style* previous = prev_style.ptr();
  html::style* resolved = style::initial_style();
  bool relayout = previous->display != resolved->display || previous->flow != resolved->flow;
  // Nothing here touches the UI state, so the "incomplete" bit cannot change either.
  bool changed = relayout || previous != resolved;
  // Only an element's first style can be met today: every resolved element gets the one
  // initial style. A style replacing another needs the style binding's change handling
  // (behaviors, animations, view notices), which is not built; the element keeps its
  // styles then.
  PV_ENGINE_ASSERT_TEXT(!notify || !changed || previous->is_null(), "style change handling is not built");
  computed_style = resolved;
  style = computed_style;
  if (relayout) drop_measure(v);
  if (notify && changed) {
    prev_style = computed_style;
    if (transition_base->is_null()) transition_base = computed_style;
    if (!is_document()) state.low |= state::ready;
  }
  return computed_style.ptr();
}

}  // namespace html
