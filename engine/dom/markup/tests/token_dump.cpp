/*
 * Test helpers that make scanner output easy to compare. printable turns UTF-16 text into ASCII,
 * and dump_tokens runs a scanner over a UTF-8 string and writes one labelled item per token,
 * separated by spaces. The resolver and declaration handler are passed on to the scanner, and
 * word_mode is passed to every next_token call.
 */
#include "engine/dom/markup/tests/token_dump.h"

#include <cstdio>

namespace html::testing {

std::string printable(tool::wchars text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
      out += buf;
    }
  }
  return out;
}

std::string dump_tokens(const std::string& markup, bool word_mode, markup_scanner::entity_resolver resolver,
                        markup_scanner::entity_declaration declare) {
  istream in(tool::chars(markup.data(), markup.size()), "test:");
  markup_scanner scanner(in, std::move(resolver), std::move(declare));
  std::string out;
  // The guard ends the dump after 10000 tokens, so a scanner that never reaches the end of input
  // cannot hang a test.
  for (int guard = 0; guard < 10000; ++guard) {
    int token = scanner.next_token(word_mode);
    if (token == markup_scanner::tt_end_of_input) break;
    if (!out.empty()) out += ' ';
    // Writes the label followed by the token's value in double quotes.
    auto quoted = [&](const char* kind) { out += kind + ('"' + printable(scanner.value()) + '"'); };
    switch (token) {
      case markup_scanner::tt_tag_start: out += std::string("tag(") + scanner.tag_name() + ")"; break;
      case markup_scanner::tt_end_tag: out += std::string("end(") + scanner.tag_name() + ")"; break;
      case markup_scanner::tt_tag_end: out += ">"; break;
      case markup_scanner::tt_empty_tag_end: out += "/>"; break;
      case markup_scanner::tt_attribute:
        out += std::string(scanner.attribute_name().start, scanner.attribute_name().length) + "=" +
               printable(scanner.value());
        break;
      case markup_scanner::tt_text: quoted("text"); break;
      case markup_scanner::tt_comment: quoted("comment"); break;
      case markup_scanner::tt_cdata: quoted("cdata"); break;
      case markup_scanner::tt_pi: quoted("pi"); break;
      case markup_scanner::tt_word: quoted("word"); break;
      case markup_scanner::tt_space: quoted("space"); break;
      case markup_scanner::tt_doctype: quoted("doctype"); break;
      case markup_scanner::tt_entity: out += "entity"; break;
      case markup_scanner::tt_error: out += "error"; break;
      // An unexpected token kind shows as "?", so a new kind makes the expected strings fail to
      // match.
      default: out += "?"; break;
    }
  }
  return out;
}

}  // namespace html::testing
