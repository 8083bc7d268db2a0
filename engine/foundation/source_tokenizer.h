// Coarse tokens of program or style text (numbers, units, strings, names, comments,
// operator runs, parentheses) for tools that colour or inspect source text.
#pragma once

#include <functional>

#include "engine/foundation/array.h"

namespace tool {

class source_tokenizer {
public:
  enum token : int {
    t_end = 0,
    t_number = 256,
    t_number_unit = 257,
    t_string = 259,
    t_name = 260,
    t_comment = 261,
    t_operator = 262,
    t_open_paren = 263,
    t_close_paren = 264,
    t_broken_string = 265,
    t_ffff = 266,
  };

  // The source answers the next character, 0 at the end of the text.
  explicit source_tokenizer(std::function<char16_t()> source, bool dash_in_names = false)
      : source_(std::move(source)), dash_in_names_(dash_in_names) {}

  std::function<void(int)> on_token_start;  // called with -1 when a token starts
  std::function<void(int)> on_token_end;    // -1 when a character was pushed back, else 0

  int next_token();
  wchars text() const { return text_.to_slice(); }

private:
  char16_t read();
  void push_back(char16_t c) { pushed_ = c; }
  int finish(int code, bool pushed);
  int scan_name(char16_t first, bool dashes);
  int scan_number(char16_t first);

  std::function<char16_t()> source_;
  array<char16_t> text_;
  char16_t pushed_ = 0;
  bool dash_in_names_;
};

}  // namespace tool
