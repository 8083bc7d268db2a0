// Text and comment nodes: leaves holding UTF-16 code units, with one flag word per code
// unit for the inline layer, and caret positions that step by code units.
#pragma once

#include "engine/dom/node.h"

namespace html {

// A leaf node whose content is the units array. Its caret operations work on bookmarks that
// address one unit plus an after flag.
class text : public node {
public:
  explicit text(tool::wchars units);

  static const void* type_tag();
  const void* type_id() const override { return type_tag(); }
  // Chains to the base, so a node answers true for each tag up its type chain; a comment matches
  // text's tag too.
  bool is_of_type(const void* tag) const override { return tag == type_tag() || node::is_of_type(tag); }
  std::string_view type_name() const override { return "text"; }

  int node_type() const override { return node_text; }
  tool::string node_name() const override { return "#text"; }
  tool::string description() const override { return "Text"; }
  tool::wchars chars() const override { return units.to_slice(); }
  bool set_chars(tool::wchars units, view* v) override;
  // Goes through set_chars, so an unchanged string again reports false.
  bool set_text(const tool::ustring& s, view* v) override { return set_chars(s.to_slice(), v); }
  tool::ustring get_text() const override { return tool::ustring(units.to_slice()); }
  bool is_text() const override { return true; }
  bool is_blank() const override;
  bool is_not_rendered(view*) const override { return false; }
  void append_text(tool::array<char16_t>& out, int) const override;
  node* split_at(view* v, int position, bool force) override;
  int merge_with_next(view* v) override;
  tool::handle<node> clone() const override;
  bool set_char_flag(int index, uint16_t value) override;
  uint16_t char_flag(int index) const override;

  bookmark first_position() override;
  bookmark last_position() override;
  // Both ends are judged by the bookmark's linear position: anything below 1 is the start,
  // anything at or past the unit count is the end.
  bool at_start(const bookmark& b) const override { return b.linear() < 1; }
  bool at_end(const bookmark& b) const override { return b.linear() >= units.length(); }
  bool step_forward(bookmark& b, char16_t& out) override;
  bool step_backward(bookmark& b, char16_t& out) override;
  char16_t char_at(const bookmark& b) const override;
  int clamp_position(bookmark& b) const override;
  void normalize_position(bookmark& b) const override;

  tool::array<char16_t> units;
  // May be shorter than units until set_char_flag resizes it; char_flag reads the missing entries
  // as 0.
  tool::array<uint16_t> char_flags;
};

// Reuses text's storage and editing but reports itself as not text, always blank and never
// rendered.
class comment : public text {
public:
  explicit comment(tool::wchars units) : text(units) {}

  static const void* type_tag();
  const void* type_id() const override { return type_tag(); }
  bool is_of_type(const void* tag) const override { return tag == type_tag() || text::is_of_type(tag); }
  std::string_view type_name() const override { return "html::comment"; }

  int node_type() const override { return node_comment; }
  tool::string node_name() const override { return "#comment"; }
  tool::string description() const override { return "Comment"; }
  // Derived from text, yet is_text answers false, so callers that test is_text skip comments.
  bool is_text() const override { return false; }
  bool is_comment() const override { return true; }
  bool is_blank() const override { return true; }
  bool is_not_rendered(view*) const override { return true; }
  tool::handle<node> clone() const override;
};

// One code point forward or backward from a code-unit index; false at the ends.
bool step_code_point(tool::wchars units, int& index, bool forward);

}  // namespace html
