/*
 * Reads the markup bytes as UTF-16 units. The constructor picks the code page and decoder from the
 * leading bytes. read_unit splits a code point above U+FFFF into a surrogate pair and keeps the
 * low half pending. decode_char folds CR LF into LF, giving back through unread a unit that is not
 * LF, and counts lines. After the first 0 the stream stays ended.
 */
#include "engine/view/input/istream.h"

#include "engine/foundation/char_props.h"
#include "engine/view/input/code_pages.h"

namespace html {

istream::istream(tool::chars bytes, const tool::string& url) : bytes_(bytes), url_(url) {
  auto byte = [&](size_t i) { return i < bytes_.length ? static_cast<unsigned char>(bytes_.start[i]) : 0u; };
  unsigned b0 = byte(0), b1 = byte(1);
  if (b0 == 0xEF && b1 == 0xBB && byte(2) == 0xBF) {
    code_page_ = code_pages::utf8;
    bytes_.advance(3);
  } else if (b0 == 0xFF && b1 == 0xFE) {
    code_page_ = code_pages::utf16;
    bytes_.advance(2);
  } else if (b0 == 0xFE && b1 == 0xFF) {
    code_page_ = code_pages::utf16be;
    bytes_.advance(2);
  } else if (bytes_.length >= 2 && b0 == 0 && b1 != 0) {
    // Markup starts with ASCII: 00 3C is '<' in big-endian order, 3C 00 in little-endian.
    code_page_ = code_pages::utf16be;
  } else if (bytes_.length >= 2 && b0 != 0 && b1 == 0) {
    code_page_ = code_pages::utf16;
  }
  // The ANSI code page, UTF-8 here, goes straight to the multi-byte decoder.
  set_decoder(code_page_ == code_pages::ansi ? decode_mbcs_char : decoder_for_code_page(code_page_));
}

void istream::set_decoder(decoder d) {
  decoder_ = d;
  ascii_is_itself_ = code_page_ == code_pages::ansi || code_page_ == code_pages::utf8;
}

bool istream::set_encoding(tool::chars charset_name) {
  // Only the ANSI code page is replaced, so an encoding found from a byte-order mark, a zero byte
  // or an earlier call wins.
  if (code_page_ != code_pages::ansi) return false;
  unsigned cp = tool::code_page_of_charset(charset_name.start, charset_name.length);
  if (cp == code_pages::ansi) return false;
  code_page_ = cp;
  set_decoder(decoder_for_code_page(cp));
  return true;
}

char16_t istream::read_unit() {
  if (pending_count_) {
    char16_t u = pending_[0];
    pending_[0] = pending_[1];
    --pending_count_;
    return u;
  }
  if (ended_) return 0;
  // An empty range ends the stream without a decoder call.
  uint32_t cp = bytes_.empty() ? 0 : decoder_(code_page_, bytes_);
  if (cp == 0) {
    ended_ = true;
    // Dropping the rest keeps bytes after a zero character unread, and it turns off get_char's
    // ASCII shortcut, which checks bytes_.length.
    bytes_ = {};
    return 0;
  }
  if (cp < 0x10000) return char16_t(cp);
  if (cp > 0x10FFFF) return u'?';
  cp -= 0x10000;
  // Example: U+1F600 less 0x10000 is 0xF600, so 0xD83D is returned now and 0xDE00 waits.
  pending_[pending_count_++] = char16_t(0xDC00 + (cp & 0x3FF));
  return char16_t(0xD800 + (cp >> 10));
}

void istream::unread(char16_t unit) {
  // A pending low surrogate moves back so that the given-back unit comes out first.
  if (pending_count_) pending_[1] = pending_[0];
  pending_[0] = unit;
  ++pending_count_;
}

char16_t istream::decode_char() {
  char16_t c = read_unit();
  if (c == u'\r') {
    char16_t next = read_unit();
    // A lone CR stays a CR, and a 0 after it is not given back because the stream has ended.
    if (next == u'\n')
      c = next;
    else if (next)
      unread(next);
  }
  if (c == u'\n') ++line_;
  return c;
}

}  // namespace html
