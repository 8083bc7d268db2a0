// The sections of the markup dialect: processing instructions, comments, CDATA,
// DOCTYPE, ENTITY declarations and the raw content of elements such as STYLE.
#include "engine/dom/markup/entity_decoder.h"
#include "engine/dom/markup/markup_chars.h"
#include "engine/dom/markup/markup_scanner.h"

namespace html {

using namespace markup_chars;

// Appends characters until the value ends with the terminator, which is dropped. The end
// of the input loses the section.
int markup_scanner::read_until(tool::wchars terminator, int token) {
  value_.clear();
  char16_t last = terminator.back();
  for (;;) {
    char16_t c = get_char();
    if (c == 0) {
      state_ = &markup_scanner::text_state;
      return tt_end_of_input;
    }
    append(c);
    if (c == last && value_ends_with(terminator)) {
      value_.resize(value_.size() - terminator.length);
      state_ = &markup_scanner::text_state;
      return token;
    }
  }
}

int markup_scanner::read_pi() { return read_until(u"?>", tt_pi); }
int markup_scanner::read_comment() { return read_until(u"-->", tt_comment); }
int markup_scanner::read_cdata() { return read_until(u"]]>", tt_cdata); }
int markup_scanner::read_doctype() { return read_until(u">", tt_doctype); }

int markup_scanner::read_entity_declaration() {
  state_ = &markup_scanner::text_state;
  static const char16_t prefix[] = u"<!ENTITY ";
  char16_t c = skip_space();
  char name[256];
  int name_length = 0;
  tool::array<char16_t> name_read;  // as written, for the text of a refused declaration
  while (is_name_char(c)) {
    append_name(name, name_length, c);
    name_read.push(c);
    c = get_char();
  }
  value_.clear();
  if (!name_length) {
    append(prefix);
    if (c) append(c);
    return tt_text;
  }
  if (is_space(c)) c = skip_space();
  if (c != u'"' && c != u'\'') {
    append(prefix);
    append(name_read.to_slice());
    if (c) append(c);
    return tt_text;
  }
  char16_t quote = c;
  tool::array<char16_t> entity_value;
  bool closed = false;
  for (;;) {
    c = get_char();
    if (c == 0) break;
    if (c == quote) {
      closed = true;
      break;
    }
    if (c == u'>') {
      entity_value.insert(0, quote);
      break;
    }
    if (c == u'&')
      html_decode_entity_into(*this, entity_value);
    else
      entity_value.push(c);
  }
  if (closed) {
    c = skip_space();
    if (c == u'>') {
      declare_(tool::chars(name, size_t(name_length)), entity_value.to_slice());
      return tt_entity;
    }
  }
  append(prefix);
  append(name_read.to_slice());
  append(u' ');
  append(entity_value.to_slice());
  if (c) append(c);
  return tt_text;
}

int markup_scanner::read_raw_text(tool::wchars end_tag) {
  static const tool::wchars cdata_open(u"<![CDATA[");
  static const tool::wchars cdata_close(u"]]>");
  value_.clear();
  char16_t last = fold(end_tag.back());
  for (;;) {
    char16_t c = get_char();
    if (c == 0) return tt_end_of_input;
    append(c);
    if (fold(c) == last && value_.size() >= end_tag.length) {
      const char16_t* tail = value_.data() + value_.size() - end_tag.length;
      size_t i = 0;
      while (i < end_tag.length && fold(tail[i]) == fold(end_tag.start[i])) ++i;
      if (i == end_tag.length) {
        value_.resize(value_.size() - end_tag.length);
        state_ = &markup_scanner::text_state;
        return tt_cdata;
      }
    }
    if (c == u'[' && value_ends_with(cdata_open)) {
      // The section's content goes in unchanged, with no end-tag test inside it.
      value_.resize(value_.size() - cdata_open.length);
      for (;;) {
        c = get_char();
        if (c == 0) return tt_end_of_input;
        append(c);
        if (c == u'>' && value_ends_with(cdata_close)) {
          value_.resize(value_.size() - cdata_close.length);
          break;
        }
      }
    }
  }
}

}  // namespace html
