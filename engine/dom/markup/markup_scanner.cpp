/*
 * Tokenizes markup as a state machine: state_ holds the member function that reads the next token.
 * text_state handles content, attribute_state works inside a start tag, and output_name_state runs
 * once after "<(". Each token clears and refills value_. The entity decoder writes references
 * straight into value_, reading through get_char, and it may push back the unit that ended the
 * reference. One unit of push-back lets a reader stop before a delimiter that the next token must
 * see.
 */
#include "engine/dom/markup/markup_scanner.h"

#include <utility>

#include "engine/dom/markup/entity_decoder.h"
#include "engine/dom/markup/markup_chars.h"

namespace html {

using namespace markup_chars;

markup_scanner::markup_scanner(istream& input, entity_resolver resolver, entity_declaration declare)
    : input_(&input), resolver_(std::move(resolver)), declare_(std::move(declare)) {}

// word_mode is taken afresh on each call; the end hook reports -1 while a unit waits pushed back.
int markup_scanner::next_token(bool word_mode) {
  word_mode_ = word_mode;
  int token = (this->*state_)();
  if (token_end_hook) token_end_hook(pushed_back_ ? -1 : 0);
  return token;
}

tool::wchars markup_scanner::value() {
  return tool::wchars(value_.data(), value_.size());
}

char16_t markup_scanner::skip_space() {
  char16_t c;
  do c = get_char();
  while (is_space(c));
  return c;
}

// '[' is allowed only after a leading '!', so "![CDATA[" can be collected as one name.
bool markup_scanner::is_tag_name_char(char16_t c) const {
  if (is_alnum(c)) return true;
  if (tag_name_length_ == 0) return c == u'-' || c == u'_' || c == u'!';
  return c == u':' || c == u'-' || c == u'_' || (c == u'[' && tag_name_[0] == '!');
}

// Names keep their letters beyond ASCII as UTF-8 (never cut inside a character), so a
// name in another script cannot turn into a different ASCII name.
void markup_scanner::append_name(char* buffer, int& length, char16_t c) {
  char bytes[3];
  int n;
  if (c < 0x80) {
    bytes[0] = char(c), n = 1;
  } else if (c < 0x800) {
    bytes[0] = char(0xC0 | c >> 6), bytes[1] = char(0x80 | (c & 0x3F)), n = 2;
  } else {
    bytes[0] = char(0xE0 | c >> 12), bytes[1] = char(0x80 | ((c >> 6) & 0x3F)), bytes[2] = char(0x80 | (c & 0x3F));
    n = 3;
  }
  // A character that does not fit is dropped whole: at 254 bytes a two-byte letter would need 256
  // and is skipped, leaving room for the NUL.
  if (length + n > 255) return;  // longer names are cut
  for (int i = 0; i < n; ++i) buffer[length++] = bytes[i];
  buffer[length] = 0;
}

void markup_scanner::note_selection() {
  if (selection_start_) {
    selection_start_ = false;
    text_selection_start_ = value_length();
  }
  if (selection_end_) {
    selection_end_ = false;
    text_selection_end_ = value_length();
  }
}

void markup_scanner::decode_entity() { html_decode_entity(*this, *this); }

bool markup_scanner::value_ends_with(tool::wchars tail) const {
  return tool::wchars(value_.data(), value_.size()).ends_with(tail);
}

void markup_scanner::set_text(tool::wchars s) {
  value_.clear();
  append(s);
}

int markup_scanner::text_state() {
  value_.clear();
  char16_t c = get_char();
  if (c == 0) return tt_end_of_input;
  if (c == u'<') return tag_open();
  return word_mode_ ? read_words(c) : read_text_run(c);
}

// A leading '&' is decoded into value_ and is not appended itself. note_selection runs before each
// plain unit is appended, so a marker read just before such a unit records that unit's index in
// value_.
int markup_scanner::read_text_run(char16_t c) {
  bool keep = true;
  if (c == u'&') {
    decode_entity();
    keep = false;
  }
  for (;;) {
    note_selection();
    if (keep) append(c);
    c = get_char();
    if (c == 0) break;
    if (c == u'<') {
      note_selection();
      // The '<' is pushed back so that text_state on the next call meets it and opens a tag.
      push_back(c);
      break;
    }
    keep = c != u'&';
    if (!keep) decode_entity();
  }
  return tt_text;
}

int markup_scanner::read_words(char16_t c) {
  if (is_space(c)) {
    do {
      append(c);
      c = get_char();
    } while (is_space(c));
    if (c) push_back(c);
    return tt_space;
  }
  for (;;) {
    if (c == u'&')
      decode_entity();
    else
      append(c);
    c = get_char();
    if (c == 0) break;
    if (is_space(c) || c == u'<') {
      push_back(c);
      break;
    }
  }
  return tt_word;
}

int markup_scanner::tag_open() {
  tag_name_length_ = 0;
  tag_name_[0] = 0;
  if (token_start_hook) token_start_hook(-1);
  char16_t c = get_char();
  if (c == u'?') return read_pi();
  if (c == u'(') {
    for (const char* p = "output"; *p; ++p) append_name(tag_name_, tag_name_length_, char16_t(*p));
    state_ = &markup_scanner::output_name_state;
    return tt_tag_start;
  }
  bool end_tag = c == u'/';
  if (end_tag) {
    c = get_char();
  } else if (!is_letter(c) && c != u'!') {
    set_text(u"<");
    push_back(c);
    return tt_text;
  }
  for (;;) {
    if (c == 0) return tt_error;
    if (is_space(c) || c == u'/' || c == u'>' || !is_tag_name_char(c)) {
      // An end tag needs '>' right after its name; in "</p >" the space is consumed and ">" comes
      // back as text.
      if (end_tag) return c == u'>' ? tt_end_tag : tt_error;
      push_back(c);
      state_ = &markup_scanner::attribute_state;
      return tt_tag_start;
    }
    append_name(tag_name_, tag_name_length_, c);
    if (!end_tag) {
      tool::chars name(tag_name_, size_t(tag_name_length_));
      // The tests run after each appended unit, so a section reader takes over as soon as its
      // prefix is complete. ENTITY and DOCTYPE ignore case, while CDATA does not.
      if (tag_name_length_ == 3 && name == tool::chars("!--")) return read_comment();
      if (tag_name_length_ == 7 && declare_ && text_equal_nocase(name, "!ENTITY")) return read_entity_declaration();
      if (tag_name_length_ == 8) {
        if (name == tool::chars("![CDATA[")) return read_cdata();
        if (text_equal_nocase(name, "!DOCTYPE")) return read_doctype();
      }
    }
    c = get_char();
  }
}

int markup_scanner::attribute_state() {
  char16_t c = skip_space();
  attr_name_length_ = 0;
  attr_name_[0] = 0;
  value_.clear();
  if (token_start_hook) token_start_hook(-1);
  switch (c) {
    case u'>':
      state_ = &markup_scanner::text_state;
      return tt_tag_end;
    // A '/' not followed by '>' gives an error with that unit pushed back, and the scanner stays
    // in the attribute state.
    case u'/':
      c = get_char();
      if (c == u'>') {
        state_ = &markup_scanner::text_state;
        return tt_empty_tag_end;
      }
      push_back(c);
      return tt_error;
    case u'#':
    case u'.':
    case u'!':
    case u'|': {
      // "<div#main.big>" gives id "main" and class "big"; '!' and '|' both name type.
      const char* name = c == u'#' ? "id" : c == u'.' ? "class" : "type";
      for (const char* p = name; *p; ++p) append_name(attr_name_, attr_name_length_, char16_t(*p));
      return read_shorthand_value();
    }
    case u'(':
      for (const char* p = "name"; *p; ++p) append_name(attr_name_, attr_name_length_, char16_t(*p));
      return read_parenthesised_value();
    default:
      break;
  }
  if (c != u'=') {
    for (;;) {
      if (c == 0) return tt_end_of_input;
      if (c == u'>' || c == u'/') {
        push_back(c);
        return tt_attribute;
      }
      // Once a name has begun, a shorthand character ends it as an attribute with an empty value.
      if (attr_name_length_ && (c == u'.' || c == u'#' || c == u'!' || c == u'(')) {
        push_back(c);
        return tt_attribute;
      }
      if (is_space(c)) {
        // Spaces may come before '='; a name followed by spaces and no '=' has no value.
        c = skip_space();
        if (c != u'=') {
          push_back(c);
          return tt_attribute;
        }
        break;
      }
      if (c == u'<') return tt_error;
      if (c == u'=') break;
      append_name(attr_name_, attr_name_length_, c);
      c = get_char();
    }
  }
  return read_attribute_value();
}

int markup_scanner::read_shorthand_value() {
  for (;;) {
    char16_t c = get_char();
    if (c == 0) return tt_error;
    if (is_space(c)) break;
    if (c == u'.' || c == u'#' || c == u'!' || c == u'|' || c == u'(' || c == u'/' || c == u'>') {
      push_back(c);
      break;
    }
    if (c == u'&')
      decode_entity();
    else
      append(c);
    // Shorthand and parenthesised values end with an error once they reach 256 units.
    if (value_length() >= 256) return tt_error;
  }
  return tt_attribute;
}

int markup_scanner::read_parenthesised_value() {
  // Inner parentheses are kept: "(f(x))" gives the value "f(x)".
  int depth = 0;
  for (;;) {
    char16_t c = get_char();
    if (c == 0) return tt_end_of_input;
    if (c == u')') {
      if (depth == 0) break;
      --depth;
    } else if (c == u'(') {
      ++depth;
    }
    append(c);
    if (value_length() >= 256) return tt_error;
  }
  return tt_attribute;
}

int markup_scanner::read_attribute_value() {
  char16_t c = skip_space();
  if (c == u'"' || c == u'\'') {
    char16_t quote = c;
    for (;;) {
      c = get_char();
      if (c == 0) return tt_error;
      if (c == quote) return tt_attribute;
      if (c == u'&')
        decode_entity();
      else
        append(c);
    }
  }
  // For "a=>" the value is empty, and '>' is pushed back to close the tag.
  if (c == u'>') {
    push_back(c);
    return tt_attribute;
  }
  for (;;) {
    if (c == 0) return tt_error;
    if (c == u'&')
      decode_entity();
    else
      append(c);
    c = get_char();
    // An unquoted value ends at a space, which is consumed, or before '/' or '>': "src=a.png/>"
    // gives "a.png" and then an empty tag end.
    if (is_space(c)) break;
    if (c == u'/' || c == u'>') {
      push_back(c);
      break;
    }
  }
  return tt_attribute;
}

int markup_scanner::output_name_state() {
  state_ = &markup_scanner::attribute_state;
  attr_name_length_ = 0;
  value_.clear();
  for (const char* p = "name"; *p; ++p) append_name(attr_name_, attr_name_length_, char16_t(*p));
  return read_parenthesised_value();
}

// The raw-text reader reports success as tt_cdata.
bool markup_scanner::scan_raw_text(tool::wchars end_tag) { return read_raw_text(end_tag) == tt_cdata; }

}  // namespace html
