// The markup input stream: page bytes in some encoding read as UTF-16 units, one at a
// time, with CR LF folded into LF and lines counted. The bytes are not copied: they must
// outlive the stream.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"
#include "engine/view/input/decoders.h"

namespace html {

class istream {
public:
  // Picks the encoding from the first bytes: a UTF-8 or UTF-16 byte-order mark (skipped),
  // else UTF-16 when one of the first two bytes is zero and the other is not (big-endian
  // when the zero comes first), else the ANSI code page.
  istream(tool::chars bytes, const tool::string& url);

  // The next UTF-16 unit; 0 at the end of the bytes or at a zero character, and on every
  // read after that. A code point above U+FFFF comes as a surrogate pair.
  char16_t get_char() {
    // ASCII in the ANSI code page or UTF-8 is itself: the common case takes no decoder call.
    if (ascii_is_itself_ && !pending_count_ && bytes_.length) {
      auto b = static_cast<unsigned char>(*bytes_.start);
      if (b - 1u < 0x7Fu && b != '\r') {
        bytes_.advance(1);
        if (b == '\n') ++line_;
        return char16_t(b);
      }
    }
    return decode_char();
  }

  // A character set named by the document (a META charset) replaces the ANSI code page;
  // an encoding already known from the bytes stays. False when nothing changed.
  bool set_encoding(tool::chars charset_name);

  unsigned code_page() const { return code_page_; }
  const tool::string& url() const { return url_; }
  // 1 on the first line; each LF read starts the next.
  int line() const { return line_; }

private:
  char16_t decode_char();
  char16_t read_unit();
  void set_decoder(decoder d);
  void unread(char16_t unit);

  tool::chars bytes_;
  unsigned code_page_ = 0;
  decoder decoder_ = nullptr;
  char16_t pending_[2] = {0, 0};
  int pending_count_ = 0;
  int line_ = 1;
  bool ended_ = false;
  bool ascii_is_itself_ = false;
  tool::string url_;
};

}  // namespace html
