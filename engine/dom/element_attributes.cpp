// Setting and removing attributes with their notifications, the per-attribute hooks,
// options, typed values and the look-ups by id, tag, "for" and name.
#include <cstdlib>
#include <cstring>

#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/names/tags.h"
#include "engine/foundation/value_text.h"
#include "engine/view/view.h"

namespace html {
namespace {

// Only these three exact words count as false, so an empty value, or any other word such as "0" or
// "False", reads as true for the disabled and readonly hooks.
bool is_false_word(const tool::ustring& v) { return v == u"false" || v == u"no" || v == u"off"; }

// Which attributes can change an element's style, and which of those also its layout.
// The style sheets' own attribute tables are consulted by the style subsystem once it
// exists; until then only the fixed presentational set answers.
bool fixed_set_affects_style(int atom, bool& needs_layout) {
  // Cleared first so that callers see false for every attribute outside the style set, not a stale
  // value.
  needs_layout = false;
  switch (atom) {
    case attr::a_class: case attr::a_style: case attr::a_src: case attr::a_width:
    case attr::a_height: case attr::a_lang: case attr::a_vspace: case attr::a_hspace:
    case attr::a_border: case attr::a_cellpadding: case attr::a_cellspacing:
    case attr::a_fixedrows: case attr::a_fixedcols: case attr::a_fixedlayout:
    case attr::a_align: case attr::a_valign: case attr::a_novalue: case attr::a_placeholder:
    case attr::a_nowrap: case attr::a_dir: case attr::a_expanded: case attr::a_collapsed:
    case attr::a_visible: case attr::a_hidden: case attr::a_theme:
      needs_layout = true;
      return true;
    case attr::a_id: case attr::a_background: case attr::a_bgcolor: case attr::a_bordercolor:
    case attr::a_color: case attr::a_stop_color: case attr::a_stop_opacity:
    case attr::a_gradienttransform: case attr::a_transform:
      return true;
    default:
      // Relies on the atoms from a_fill to a_stroke_opacity being numbered contiguously; these
      // change style but never ask for layout.
      return atom >= attr::a_fill && atom <= attr::a_stroke_opacity;
  }
}

}  // namespace

bool element::attribute_affects_style(int atom, bool& needs_layout) const {
  return fixed_set_affects_style(atom, needs_layout);
}

// Returns true only for attributes with their own hook; the caller passes that back as its result.
// For example, disabled="no" clears the disabled state, while disabled="" sets it.
bool element::on_attribute_set(int atom, const tool::ustring& value) {
  switch (atom) {
    case attr::a_style: flags |= element_flag::style_attribute_changed; return true;
    case attr::a_id:
      if (document* d = get_document()) d->record_id(this, value);
      return true;
    // The link state follows whether href is non-empty, not merely whether it is present.
    case attr::a_href: state.set_bits(state::link, 0, !value.is_empty()); return true;
    case attr::a_lang: language_changed(); return true;
    case attr::a_theme: theme_changed(); return true;
    case attr::a_disabled: state.set_bits(state::disabled, 0, !is_false_word(value)); return true;
    case attr::a_readonly: state.set_bits(state::read_only, 0, !is_false_word(value)); return true;
    default: return false;
  }
}

// Undoes the state each set-hook established; the old value is accepted but not consulted.
bool element::on_attribute_removed(int atom, const tool::ustring&) {
  switch (atom) {
    case attr::a_id:
      if (document* d = get_document()) d->drop_id(this);
      return true;
    case attr::a_href: state.set_bits(state::link, 0, false); return true;
    case attr::a_lang: language_changed(); return true;
    case attr::a_theme: theme_changed(); return true;
    case attr::a_disabled: state.set_bits(state::disabled, 0, false); return true;
    case attr::a_readonly: state.set_bits(state::read_only, 0, false); return true;
    default: return false;
  }
}

namespace {
// Steps shared by set and remove once the element is connected.
void after_attribute_change(element* e, int atom, view* given, bool removed) {
  bool needs_layout = false;
  // Attributes outside the style set need no refresh at all.
  if (!e->attribute_affects_style(atom, needs_layout)) return;
  view* v = given ? given : e->get_view();
  if (!v) return;
  // A view supplied by the caller is used only if outside_layout_pass allows it; a view found
  // through get_view skips that check.
  if (given && !v->outside_layout_pass(e, pass_attribute_changed)) return;
  // The refresh is scoped to the nearest block container, falling back to the element itself when
  // there is none.
  element* root = e->block_container(true);
  if (!root) root = e;
  v->refresh_area(root);
  // Layout-affecting attributes reset layout and ask for a remeasure; style-only ones just
  // re-measure and restyle.
  if (needs_layout) e->reset_layout(v, true);
  else e->request_measure();
  v->request_element_update(root, needs_layout ? update_remeasure : update_restyle);
  // The next element sibling is re-measured if it already has a style, and on removal it also
  // drops its styles.
  if (element* next = e->next_element_sibling())
    if (!next->style->is_null()) {
      next->request_measure();
      if (removed) next->drop_styles();
    }
}
}  // namespace

bool element::set_attr(int atom, const tool::ustring& value, view* v) {
  // Normalizing before storing keeps storage, hooks and style checks keyed by the same atom.
  atom = normalized_atom(atom);
  if (!atts.set(atom, value)) return false;
  // A disconnected element only stores the value; hooks and refresh run once it is connected.
  if (!is_connected()) return true;
  bool handled = on_attribute_set(atom, value);
  after_attribute_change(this, atom, v, false);
  return handled;
}

bool element::remove_attr(int atom, view* v) {
  atom = normalized_atom(atom);
  tool::ustring old;
  // The old value is read before removal so the removal hook can receive it.
  atts.get(atom, old);
  if (!atts.remove(atom)) return false;
  if (!is_connected()) return true;
  bool handled = on_attribute_removed(atom, old);
  after_attribute_change(this, atom, v, true);
  return handled;
}

bool element::replace_attributes(const attribute_list& other, view* v, bool keep_id) {
  bool changed = false;
  // Walks backwards so that removing the current entry leaves the lower indexes still to be
  // visited valid.
  for (int i = atts.count() - 1; i >= 0; --i) {
    int atom = normalized_atom(atts.at(i).atom);
    // With keep_id false, id is skipped in both passes: it is neither removed nor overwritten.
    if (atom == attr::a_id && !keep_id) continue;
    if (!other.exists(atom)) changed |= remove_attr(atom, v);
  }
  // Every attribute of other is set again, and changed collects what each set_attr reports.
  for (int i = other.count() - 1; i >= 0; --i) {
    const attribute_pair& p = other.at(i);
    if (normalized_atom(p.atom) == attr::a_id && !keep_id) continue;
    changed |= set_attr(p.atom, p.value, v);
  }
  return changed;
}

bool element::get_option(const char* dash_name, tool::ustring& out) const {
  // Only dash-prefixed names are looked up, with the dash stripped, so "-foo" reads the attribute
  // "foo".
  if (!dash_name || dash_name[0] != '-') return false;
  // Style custom properties answer too once the style subsystem provides them.
  return atts.get(attr::atom_of(dash_name + 1), out);
}

// Needs the same leading dash as get_option, so plain attribute names always report false.
bool element::has_attribute(const char* dash_name) const {
  tool::ustring ignored;
  return get_option(dash_name, ignored);
}

bool element::get_typed_value_attr(tool::value& out) const {
  tool::ustring v;
  if (!atts.get(attr::a_value, v)) return false;
  // The "as" attribute picks the type; when it is absent or "string", the value stays text.
  tool::ustring as = atts.value_or(attr::a_as, nullptr);
  tool::string narrow = tool::to_utf8(v);
  const char* s = narrow.c_str();
  char* end = nullptr;
  // Succeeds only if the whole text parses, so "12" gives 12 but "12px" fails; empty text also
  // fails.
  auto whole_int = [&](int& n) {
    if (!*s) return false;
    long x = std::strtol(s, &end, 10);
    if (*end) return false;
    n = int(x);
    return true;
  };
  auto whole_float = [&](double& d) {
    if (!*s) return false;
    d = std::strtod(s, &end);
    return *end == 0;
  };
  int n = 0;
  double d = 0;
  bool typed = as.is_empty() || as == u"string";
  if (typed) out = tool::value::make_string(v);
  else if (as == u"integer") out = whole_int(n) ? tool::value::make_int(n) : tool::value::make_string(v);
  else if (as == u"float") out = whole_float(d) ? tool::value::make_float(d) : tool::value::make_string(v);
  else if (as == u"numeric")
    out = whole_int(n)     ? tool::value::make_int(n)
          : whole_float(d) ? tool::value::make_float(d)
                           : tool::value::make_string(v);
  else {
    // Any other "as" value goes through from_string, with the raw text kept when the result is
    // undefined.
    out = tool::from_string(v);
    if (out.is_undefined()) out = tool::value::make_string(v);
  }
  return true;
}

bool element::get_value(tool::value& out, view*, bool no_text) const {
  // A value attribute wins over text content; no_text makes a missing value attribute report
  // false.
  if (get_typed_value_attr(out)) return true;
  if (no_text) return false;
  out = tool::value::make_string(get_text());
  return true;
}

bool element::set_value(view* v, const tool::value& value, bool no_text) {
  // Input and option elements keep their value in the value attribute; others replace their
  // content text.
  if (tag_id() == tag::t_input || tag_id() == tag::t_option) {
    set_attr(attr::a_value, tool::to_string(value), v);
    return true;
  }
  if (no_text) return false;
  tool::ustring s = tool::to_string(value);
  set_content_text(v, s.c_str(), s.length());
  return true;
}

tool::ustring element::get_attr_class() const { return atts.value_or(attr::a_class, nullptr); }
tool::ustring element::get_attr_id() const { return atts.value_or(attr::a_id, nullptr); }
tool::ustring element::get_attr_name() const { return atts.value_or(attr::a_name, nullptr); }

bool element::has_class(const char* token) const {
  size_t n = token ? std::strlen(token) : 0;
  for (tool::wchars t : atts.class_tokens()) {
    if (t.length != n) continue;
    size_t i = 0;
    while (i < n && t.start[i] == char16_t(static_cast<unsigned char>(token[i]))) ++i;
    if (i == n) return true;
  }
  return false;
}

// Depth-first, in document order, returning the first match; with skip_roots, children for which
// is_document holds are skipped along with their subtrees.
element* element::find_by_id(const tool::ustring& id, bool test_self, bool skip_roots) {
  if (test_self && get_attr_id() == id) return this;
  for (element* c = first_element_child(); c; c = next_element_child(c)) {
    if (skip_roots && c->is_document()) continue;
    if (element* found = c->find_by_id(id, true, skip_roots)) return found;
  }
  return nullptr;
}

element* element::find_by_tag(int wanted, bool test_self, bool skip_roots) {
  if (test_self && tag_id() == wanted) return this;
  for (element* c = first_element_child(); c; c = next_element_child(c)) {
    if (skip_roots && c->is_document()) continue;
    if (element* found = c->find_by_tag(wanted, true, skip_roots)) return found;
  }
  return nullptr;
}

element* element::find_by_for(const tool::ustring& name, element* from) {
  // Requires the attribute to exist, so an element without "for" never matches.
  if (atts.value_or(attr::a_for, nullptr) == name && atts.exists(attr::a_for)) return this;
  // from marks the neighbour the search came from: children skip it so the subtree already
  // searched isn't repeated, and the climb stops there.
  for (element* c = first_element_child(); c; c = next_element_child(c))
    if (c != from)
      if (element* found = c->find_by_for(name, this)) return found;
  // After its own subtree, the search climbs to the parent, so the nearest match spreading outward
  // is found first.
  element* p = parent.ptr();
  if (!p || p == from) return nullptr;
  return p->find_by_for(name, this);
}

element* element::find_by_id_or_name(const tool::ustring& name, element* from, bool use_name) {
  // Matches on id, or on name when use_name is set, then searches outward from here like
  // find_by_for.
  if (get_attr_id() == name || (use_name && get_attr_name() == name)) return this;
  for (element* c = first_element_child(); c; c = next_element_child(c))
    if (c != from)
      if (element* found = c->find_by_id_or_name(name, this, use_name)) return found;
  element* p = parent.ptr();
  if (!p || p == from) return nullptr;
  return p->find_by_id_or_name(name, this, use_name);
}

}  // namespace html
