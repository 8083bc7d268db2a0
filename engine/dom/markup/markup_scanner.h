// The markup tokenizer: reads the UTF-16 units of an input stream and cuts them into
// tokens (tags, attributes, text, comments, sections, declarations). Nothing stops it: a
// malformed construct gives an error token and reading goes on after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundation/array.h"
#include "engine/foundation/slice.h"
#include "engine/foundation/string.h"
#include "engine/view/input/istream.h"

namespace html {

class markup_scanner {
public:
  enum token_type : int {
    tt_error = -1,
    tt_end_of_input = 0,
    tt_tag_start = 1,       // '<' and a tag name: tag_name()
    tt_end_tag = 2,         // "</name>": tag_name()
    tt_tag_end = 3,         // '>' closed a start tag
    tt_empty_tag_end = 4,   // "/>" closed a start tag
    tt_attribute = 5,       // attribute_name() and value()
    tt_text = 6,
    tt_comment = 7,
    tt_cdata = 8,           // a CDATA section, or raw element content
    tt_pi = 9,
    tt_word = 10,           // word mode: a run of non-space text
    tt_space = 11,          // word mode: a run of white space
    tt_doctype = 12,
    tt_entity = 13,         // an ENTITY declaration, handed to the declaration handler
  };

  static constexpr int unset_offset = int(0x80000000);

  using append_text = std::function<void(tool::wchars)>;
  // Looks an entity name up; true when it appended the entity's text.
  using entity_resolver = std::function<bool(tool::chars name, const append_text& append)>;
  using entity_declaration = std::function<void(tool::chars name, tool::wchars value)>;
  using token_hook = std::function<void(int)>;

  // ENTITY declarations are recognised only when `declare` is set. Names handed to both
  // callables are UTF-8.
  markup_scanner(istream& input, entity_resolver resolver, entity_declaration declare);

  int next_token(bool word_mode = false);

  // The tag-name and attribute-name buffers: UTF-8, at most 255 bytes kept.
  const char* tag_name() const { return tag_name_; }
  tool::chars attribute_name() const { return tool::chars(attr_name_, size_t(attr_name_length_)); }
  // The text of the current token; NUL-terminated.
  tool::wchars value();

  bool take_selection_start() { return take(selection_start_); }
  bool take_selection_end() { return take(selection_end_); }
  int take_text_selection_start() { return take_offset(text_selection_start_); }
  int take_text_selection_end() { return take_offset(text_selection_end_); }

  // Reads raw element content up to `end_tag` (compared without regard to case); true
  // when the end tag was found, the content then being value().
  bool scan_raw_text(tool::wchars end_tag);

  // Called with -1 when a tag or attribute token begins, and after each token with -1
  // when a character was pushed back, else 0. The reader leaves them empty.
  token_hook token_start_hook;
  token_hook token_end_hook;

  istream& input() const { return *input_; }

  // Character level, shared with the entity decoder: the pushed-back unit first, then the
  // stream's; the selection markers U+0086 and U+0087 are consumed and only noted.
  char16_t get_char() {
    if (pushed_back_) {
      char16_t c = pushed_back_;
      pushed_back_ = 0;
      return c;
    }
    for (;;) {
      char16_t c = input_->get_char();
      if (c == 0x86) {
        selection_start_ = true;
      } else if (c == 0x87) {
        selection_end_ = true;
      } else {
        return c;
      }
    }
  }
  void push_back(char16_t c) { pushed_back_ = c; }
  const entity_resolver& resolver() const { return resolver_; }
  std::u16string& value_buffer() { return value_; }

private:
  using state_fn = int (markup_scanner::*)();

  int text_state();
  int attribute_state();
  int output_name_state();
  int tag_open();
  int read_text_run(char16_t c);
  int read_words(char16_t c);
  int read_shorthand_value();
  int read_parenthesised_value();
  int read_attribute_value();

  // Sections (markup_sections.cpp).
  int read_pi();
  int read_comment();
  int read_cdata();
  int read_doctype();
  int read_entity_declaration();
  int read_raw_text(tool::wchars end_tag);
  int read_until(tool::wchars terminator, int token);

  char16_t skip_space();
  bool is_tag_name_char(char16_t c) const;
  void note_selection();
  void decode_entity();
  void append(char16_t c) { value_.push_back(c); }
  void append(tool::wchars s) { value_.append(s.start, s.length); }
  int value_length() const { return int(value_.size()); }
  bool value_ends_with(tool::wchars tail) const;
  void set_text(tool::wchars s);
  static void append_name(char* buffer, int& length, char16_t c);

  static bool take(bool& flag) {
    bool was = flag;
    flag = false;
    return was;
  }
  static int take_offset(int& offset) {
    int was = offset == int(0x80000001) ? 0 : offset;
    offset = unset_offset;
    return was;
  }

  istream* input_;
  char16_t pushed_back_ = 0;
  bool word_mode_ = false;
  bool selection_start_ = false;
  bool selection_end_ = false;
  int text_selection_start_ = unset_offset;
  int text_selection_end_ = unset_offset;
  state_fn state_ = &markup_scanner::text_state;
  char tag_name_[256] = {};
  int tag_name_length_ = 0;
  char attr_name_[256] = {};
  int attr_name_length_ = 0;
  // Reused by every token; kept terminated.
  std::u16string value_;
  entity_resolver resolver_;
  entity_declaration declare_;
};

}  // namespace html
