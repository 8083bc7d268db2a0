#include "engine/dom/markup/entity_decoder.h"

#include "engine/dom/markup/markup_chars.h"
#include "engine/foundation/char_props.h"

namespace html {
namespace {

constexpr int max_name_units = 511;

// The two kinds of output: an array (ENTITY values) and the scanner's token text.
void put(tool::array<char16_t>& out, const char16_t* units, int count) { out.push_n(units, count); }
void put(std::u16string& out, const char16_t* units, int count) { out.append(units, size_t(count)); }

template <typename Out>
void write_as_read(Out& out, const char16_t* read, int count, bool with_semicolon) {
  put(out, u"&", 1);
  put(out, read, count);
  if (with_semicolon) put(out, u";", 1);
}

// Names go to the lookups as UTF-8, so a declared name with letters beyond ASCII finds its
// declaration; no built-in name has such a letter.
size_t to_utf8(const char16_t* units, int count, char* out) {
  size_t n = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c < 0x80) {
      out[n++] = char(c);
    } else if (c < 0x800) {
      out[n++] = char(0xC0 | c >> 6);
      out[n++] = char(0x80 | (c & 0x3F));
    } else {
      out[n++] = char(0xE0 | c >> 12);
      out[n++] = char(0x80 | ((c >> 6) & 0x3F));
      out[n++] = char(0x80 | (c & 0x3F));
    }
  }
  return n;
}

template <typename Out>
void decode_entity(markup_scanner& scanner, Out& out) {
  char16_t read[max_name_units];
  int count = 0;
  for (;;) {
    // No built-in or declared name is this long: the text stays as it was read, and the
    // scanner goes on with what follows (no ';' that the input did not hold is invented).
    if (count == max_name_units) {
      write_as_read(out, read, count, false);
      return;
    }
    char16_t c = scanner.get_char();
    if (c == u';') break;
    if (c == 0) {
      write_as_read(out, read, count, false);
      return;
    }
    if (markup_chars::is_name_char(c) || c == u'#') {
      read[count++] = c;
      continue;
    }
    write_as_read(out, read, count, false);
    scanner.push_back(c);
    return;
  }

  char name[max_name_units * 3];
  size_t length = to_utf8(read, count, name);
  uint32_t code = tool::html_entity_code(name, length);
  if (code) {
    char16_t units[2];
    put(out, units, tool::encode_utf16(code, units));
    return;
  }
  if (scanner.resolver()) {
    auto append = [&out](tool::wchars text) { put(out, text.start, int(text.length)); };
    if (scanner.resolver()(tool::chars(name, length), append)) return;
  }
  write_as_read(out, read, count, true);
}

}  // namespace

void html_decode_entity_into(markup_scanner& scanner, tool::array<char16_t>& out) { decode_entity(scanner, out); }

void html_decode_entity(markup_scanner& scanner, markup_scanner& owner) { decode_entity(scanner, owner.value_buffer()); }

bool text_equal_nocase(tool::chars a, tool::chars b) {
  if (a.length != b.length) return false;
  for (size_t i = 0; i < a.length; ++i) {
    char x = a.start[i], y = b.start[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

markup_scanner::entity_resolver make_entity_resolver(std::function<bool(tool::chars, tool::ustring&)> lookup) {
  return [lookup = std::move(lookup)](tool::chars name, const markup_scanner::append_text& append) {
    tool::ustring text;
    if (!lookup || !lookup(name, text)) return false;
    append(text.to_slice());
    return true;
  };
}

}  // namespace html
