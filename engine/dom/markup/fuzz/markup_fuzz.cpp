// Feeds arbitrary bytes to the markup reader (with ENTITY declarations and a resolver
// over them, as a document gives) and to the tokenizer in word mode with its hooks. The
// selection markers must never reach an item, and a token never holds more text than the
// input could give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/dom/markup/entity_decoder.h"
#include "engine/dom/markup/markup_reader.h"
#include "engine/dom/names/names_init.h"
#include "engine/view/debug/debug_output.h"

namespace {

void check_text(tool::wchars text, size_t limit) {
  if (text.length > limit) std::abort();
  for (char16_t c : text)
    if (c == 0x86 || c == 0x87) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    html::names_init(true);
    html::set_debug_output([](int, int, const tool::string&) {});
    return true;
  }();
  (void)ready;
  tool::chars bytes(reinterpret_cast<const char*>(data), size);
  // A declared entity may expand to text longer than its reference, at most once per
  // reference; references cannot nest, so the growth is bounded by the declarations.
  size_t limit = 4 * size + 16;

  std::map<std::string, tool::ustring> declared;
  size_t declared_units = 0;
  auto declare = [&](tool::chars name, tool::wchars value) {
    declared[std::string(name.start, name.length)] = tool::ustring(value);
    declared_units += value.length;
  };
  auto resolver = html::make_entity_resolver([&](tool::chars name, tool::ustring& text) {
    auto it = declared.find(std::string(name.start, name.length));
    if (it == declared.end()) return false;
    text = it->second;
    return true;
  });

  {
    html::istream in(bytes, "fuzz:");
    html::markup_reader reader(in, resolver, declare);
    int kind = -1;
    while (reader.next(kind)) {
      if (kind == html::markup_reader::item_text || kind == html::markup_reader::item_comment)
        check_text(reader.text(), limit + size * declared_units);
      for (int i = 0; i < reader.attributes().count(); ++i)
        check_text(reader.attributes().at(i).value, limit + size * declared_units);
      reader.scanner().take_selection_start();
      reader.scanner().take_text_selection_end();
    }
    if (reader.next(kind)) std::abort();
  }
  {
    html::istream in(bytes, "fuzz:");
    html::markup_scanner scanner(in, nullptr, nullptr);
    int starts = 0;
    scanner.token_start_hook = [&](int) { ++starts; };
    scanner.token_end_hook = [](int v) {
      if (v != 0 && v != -1) std::abort();
    };
    for (size_t tokens = 0; scanner.next_token(true) != html::markup_scanner::tt_end_of_input; ++tokens) {
      check_text(scanner.value(), limit);
      if (tokens > 2 * size + 2) std::abort();  // every token but the end consumes input
    }
  }
  return 0;
}
