/*
 * Splits text pulled one character at a time from the source callback into coarse tokens, with at
 * most one character of look-ahead held in pushed_. next_token skips white space, picks a scanner
 * by the first character, gathers the token's units into text_ and answers the token code, with
 * on_token_start and, through finish, on_token_end around it. text_ is cleared at the start of
 * every next_token call, so it must be read before the next call; comments, parentheses and other
 * single characters leave it empty.
 */
#include "engine/foundation/source_tokenizer.h"

#include <cwctype>

namespace tool {
namespace {

bool is_operator(char16_t c) {
  switch (c) {
    case '%': case '&': case '*': case '+': case '-': case '.': case '/': case ':': case ';': case '=': case '?':
    case '[': case ']': case '^': case '{': case '}':
      return true;
    default:
      return false;
  }
}
bool is_digit(char16_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char16_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_alpha(char16_t c) { return std::iswalpha(wint_t(c)) != 0; }

}  // namespace

char16_t source_tokenizer::read() {
  // A pushed-back character is read first; 0 marks that none is held, which is why callers push
  // back only nonzero characters.
  if (pushed_) {
    char16_t c = pushed_;
    pushed_ = 0;
    return c;
  }
  return source_ ? source_() : 0;
}

int source_tokenizer::finish(int code, bool pushed) {
  if (on_token_end) on_token_end(pushed ? -1 : 0);
  return code;
}

// The first character is taken whatever it is, so '#', '@' or '$' can lead a name; with dashes,
// "#main-nav" is one name.
int source_tokenizer::scan_name(char16_t c, bool dashes) {
  for (;;) {
    text_.push(c);
    c = read();
    if (!(is_alpha(c) || is_digit(c) || c == '_' || c == '$' || (dashes && c == '-'))) break;
  }
  if (c) push_back(c);
  return finish(t_name, c != 0);
}

int source_tokenizer::scan_number(char16_t c) {
  text_.push(c);
  char16_t next = read();
  // "0x1F" is read as hex; "0x" with no hex digits still ends as a number.
  if (c == '0' && (next == 'x' || next == 'X')) {
    text_.push(next);
    for (c = read(); is_hex(c); c = read()) text_.push(c);
    if (c) push_back(c);
    return finish(t_number, c != 0);
  }
  c = next;
  bool dot = false;
  // At most one dot is taken: in "1.5.2" the second dot ends the number and is left for the next
  // token.
  for (;; c = read()) {
    if (is_digit(c)) {
      text_.push(c);
    } else if (c == '.' && !dot) {
      dot = true;
      text_.push(c);
    } else {
      break;
    }
  }
  // "1e5" and "1e-3" take an exponent; in "2em" the e is followed by neither a sign nor a digit,
  // so the whole "2em" becomes a number with a unit.
  if (c == 'e' || c == 'E') {
    char16_t after = read();
    if (after == '+' || after == '-' || is_digit(after)) {
      text_.push(c);
      text_.push(after);
      for (c = read(); is_digit(c); c = read()) text_.push(c);
    } else {
      // Not an exponent: "e" starts a unit.
      text_.push(c);
      for (c = after; is_alpha(c); c = read()) text_.push(c);
      if (c) push_back(c);
      return finish(t_number_unit, c != 0);
    }
  }
  // Letters after the digits make a unit, as in "12px" or "1e5px".
  if (is_alpha(c)) {
    for (; is_alpha(c); c = read()) text_.push(c);
    if (c) push_back(c);
    return finish(t_number_unit, c != 0);
  }
  if (c) push_back(c);
  return finish(t_number, c != 0);
}

int source_tokenizer::next_token() {
  text_.clear();
  char16_t c = read();
  while (c && std::iswspace(wint_t(c))) c = read();
  if (!c) return finish(t_end, false);
  if (on_token_start) on_token_start(-1);
  if (c == '"' || c == '\'') {
    char16_t quote = c;
    // A newline ends the string as broken and is not kept, while an escaped newline is kept and
    // the string goes on. Escapes other than b, f, n, r and t keep the escaped character, so \"
    // gives a quote.
    for (c = read(); c && c != quote && c != '\n'; c = read()) {
      if (c == '\\') {
        c = read();
        switch (c) {
          case 'b': c = 8; break;
          case 'f': c = 12; break;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 0: return finish(t_string, false);
          default: break;
        }
      }
      text_.push(c);
    }
    return finish(c == '\n' ? t_broken_string : t_string, false);
  }
  if (c == '#') return scan_name(c, true);
  if (c == '(') return finish(t_open_paren, false);
  if (c == ')') return finish(t_close_paren, false);
  if (c == '/') {
    char16_t next = read();
    if (next == '/') {
      for (c = read(); c && c != '\n'; c = read()) {}
      return finish(t_comment, false);
    }
    if (next == '*') {
      char16_t prev = 0;
      for (c = read(); c && !(prev == '*' && c == '/'); c = read()) prev = c;
      return finish(t_comment, false);
    }
    // A '/' that starts no comment puts its follower back and falls through to the operator run
    // below.
    if (next) push_back(next);
  }
  // Consecutive operator characters form one token: "+=" and "};" are each a single operator.
  if (is_operator(c)) {
    for (;;) {
      text_.push(c);
      c = read();
      if (!is_operator(c)) break;
    }
    if (c) push_back(c);
    return finish(t_operator, c != 0);
  }
  if (c == 0xFFFF) return finish(t_ffff, false);
  if (is_digit(c)) return scan_number(c);
  if (is_alpha(c) || c == '$' || c == '@' || c == '_') return scan_name(c, dash_in_names_);
  // Any other character is answered as its own code, with empty text.
  return finish(c, false);
}

}  // namespace tool
