/*
 * Turns scanner tokens into the reader's items. next() can resume: a start tag is returned as soon
 * as its '>' or "/>" is read, and resume_ records what the following call still owes. That is a
 * made-up end for void or self-closing elements, or a raw-text element's content and then its end.
 * Otherwise main_loop pulls tokens until one yields an item. tag_, attributes_ and text_ describe
 * only the latest item, and text_ points into the scanner's buffer, so the next call overwrites
 * it.
 */
#include "engine/dom/markup/markup_reader.h"

#include <utility>

#include "engine/dom/names/attributes.h"
#include "engine/dom/names/tags.h"
#include "engine/view/debug/debug_output.h"

namespace html {

// A linear scan keeps first-set order: a repeated atom has its value changed in place, so a later
// duplicate wins without moving.
void markup_attributes::set(int atom, const tool::ustring& value) {
  for (int i = 0; i < pairs_.length(); ++i) {
    if (pairs_[i].atom == atom) {
      pairs_[i].value = value;
      return;
    }
  }
  pairs_.push({atom, value});
}

bool markup_attributes::get(int atom, tool::ustring& out) const {
  for (const markup_attribute& pair : pairs_) {
    if (pair.atom == atom) {
      out = pair.value;
      return true;
    }
  }
  return false;
}

markup_reader::markup_reader(istream& input, markup_scanner::entity_resolver resolver,
                             markup_scanner::entity_declaration declare)
    : scanner_(input, std::move(resolver), std::move(declare)) {}

// For "<br>" the first call returns a start element and the second an end element made here; an
// ordinary element falls through to main_loop.
bool markup_reader::next(int& kind) {
  switch (resume_) {
    case finished:
      return false;
    case after_start_element:
      resume_ = at_main_loop;
      if (after_start(kind)) return true;
      break;
    case after_raw_text:
    case after_self_closing:
      resume_ = at_main_loop;
      kind = item_end_element;
      return true;
    case at_main_loop:
      break;
  }
  // after_start sets finished when a raw-text element's end tag never comes.
  if (resume_ == finished) return false;
  return main_loop(kind);
}

// Void elements end at once; raw-text elements take everything up to their own end tag.
bool markup_reader::after_start(int& kind) {
  int parse = tag::parse_kind(tag_id());
  if (tag_id() == tag::t_br || parse == tag::parse_empty) {
    kind = item_end_element;
    return true;
  }
  if (parse != tag::parse_raw_text) return false;
  // The end tag as the start tag was written, compared without regard to case.
  raw_end_tag_ = tool::ustring(u"</");
  raw_end_tag_ += tool::from_utf8(tool::chars::from_cstr(scanner_.tag_name()));
  raw_end_tag_ += u'>';
  // Without the end tag the content is dropped, and every later next() returns false.
  if (!scanner_.scan_raw_text(raw_end_tag_.to_slice())) {
    resume_ = finished;  // the content is lost with the end of the input
    return false;
  }
  text_ = scanner_.value();
  resume_ = after_raw_text;
  kind = item_text;
  return true;
}

bool markup_reader::main_loop(int& kind) {
  for (;;) {
    last_token_ = scanner_.next_token(false);
    switch (last_token_) {
      case markup_scanner::tt_end_of_input:
        resume_ = finished;
        return false;
      case markup_scanner::tt_tag_start:
        if (read_start_tag(kind)) return true;
        break;
      case markup_scanner::tt_end_tag: {
        text_ = {};
        const char* name = scanner_.tag_name();
        tag_ = tag::tag_id(name, int(std::char_traits<char>::length(name)), true);
        kind = item_end_element;
        return true;
      }
      case markup_scanner::tt_text:
        text_ = scanner_.value();
        kind = item_text;
        return true;
      case markup_scanner::tt_comment:
        text_ = scanner_.value();
        kind = item_comment;
        return true;
      default:
        break;  // errors, sections and declarations build nothing
    }
  }
}

// False when the input ended inside the tag: the unfinished start tag is dropped.
bool markup_reader::read_start_tag(int& kind) {
  text_ = {};
  const char* name = scanner_.tag_name();
  tag_ = tag::tag_id(name, int(std::char_traits<char>::length(name)), true);
  // An unknown name still gives a start item, with tag_id() reporting 0.
  if (tag_id() == 0) {
    const istream& in = scanner_.input();
    debug_printf(debug_markup, debug_warning, "unrecognized tag <%s> at (%s(%d))\n", name, in.url().c_str(), in.line());
  }
  self_closing_ = false;
  attributes_.clear();
  for (;;) {
    last_token_ = scanner_.next_token(false);
    switch (last_token_) {
      case markup_scanner::tt_attribute:
        set_attribute();
        break;
      case markup_scanner::tt_tag_end:
        // line_ is set only here, so a self-closing tag leaves the line of an earlier tag in
        // place.
        line_ = scanner_.input().line();
        resume_ = after_start_element;
        kind = item_start_element;
        return true;
      case markup_scanner::tt_empty_tag_end:
        self_closing_ = true;
        // A self-closing tag goes straight to its end item and skips after_start, so even a
        // raw-text element written with "/>" reads no content.
        resume_ = after_self_closing;
        kind = item_start_element;
        return true;
      case markup_scanner::tt_end_of_input:
        // main_loop then asks for another token, and the reader finishes on the next end of input.
        return false;
      default:
        break;
    }
  }
}

// Repeated class attributes (and class shorthands) add up to one list.
void markup_reader::set_attribute() {
  tool::chars name = scanner_.attribute_name();
  tool::ustring value(scanner_.value());
  if (name == tool::chars("class")) {
    tool::ustring existing;
    // An empty earlier class is replaced rather than joined, so no leading space appears; "class=a
    // .b" gives "a b".
    if (attributes_.get(attr::a_class, existing) && !existing.is_empty()) {
      existing += u' ';
      existing += value;
      attributes_.set(attr::a_class, existing);
    } else {
      attributes_.set(attr::a_class, value);
    }
    return;
  }
  attributes_.set(attr::atom_of(name), value);
}

}  // namespace html
