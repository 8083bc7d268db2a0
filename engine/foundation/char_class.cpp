/*
 * Maps one UTF-16 unit to a small class number by range tests taken in a fixed order. Line feed,
 * carriage return, other controls and space, ASCII operators, brackets and quotes, digits and
 * other ASCII each get a class. Beyond ASCII, a few listed spaces and marks, 0x0590 to 0x07FF,
 * Hangul jamo and syllables, and everything from 0x3000 up get their own numbers.
 */
#include "engine/foundation/char_class.h"

namespace tool {

int char_class(char16_t c) {
  if (c == 0x0A) return 6;
  if (c == 0x0D) return 5;
  if (c <= 0x20) return 0;  // the other controls and the space
  if (c < 0x80) {
    switch (c) {
      case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case ',': case '-':
      case '.': case '/': case ':': case ';': case '<': case '=': case '>': case '?': case '\\': case '^':
      case '|':
        return 4;
      case '"': case '(': case ')': case '[': case ']': case '{': case '}':
        return 3;
      default:
        return c >= '0' && c <= '9' ? 2 : 1;
    }
  }
  if (c == 0xA0) return 11;
  if (c == 0xAD) return 7;
  if (c >= 0x0590 && c <= 0x07FF) return 9;
  if ((c >= 0x2004 && c <= 0x2007) || c == 0x2009 || c == 0x200B) return 10;
  if (c == 0x200E) return 12;
  if (c == 0x200F) return 13;
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7AF)) return 14;
  // Surrogates and the full-width digits and capitals are carved out before the catch-all 8 for
  // this block; e.g. 0xFF15 gives 2 and 0xFF41 gives 8.
  if (c >= 0x3000) {
    if (c >= 0xD800 && c <= 0xDFFF) return 15;
    if (c >= 0xFF10 && c <= 0xFF19) return 2;
    if (c >= 0xFF21 && c <= 0xFF3A) return 1;
    return 8;
  }
  return 1;
}

}  // namespace tool
