// Character references: "&name;", "&#65;", "&#x41;", read right after the scanner took the
// '&', in text, attribute values and the values of ENTITY declarations.
#pragma once

#include <functional>

#include "engine/dom/markup/markup_scanner.h"
#include "engine/foundation/array.h"
#include "engine/foundation/string.h"

namespace html {

// Reads the rest of a reference from the scanner and appends its text to the owner's token
// text. A reference that resolves to nothing stays as written; a character that ends it
// without ';' is not part of it and is read next by the scanner.
void html_decode_entity(markup_scanner& scanner, markup_scanner& owner);
// The same, appending to `out`.
void html_decode_entity_into(markup_scanner& scanner, tool::array<char16_t>& out);

// Same length and equal after the ASCII lower-casing of every byte.
bool text_equal_nocase(tool::chars a, tool::chars b);

// The resolver a markup driver hands to the scanner: asks `lookup` (the receiving
// document's declared entities) and writes the whole replacement text at once.
markup_scanner::entity_resolver make_entity_resolver(std::function<bool(tool::chars name, tool::ustring& text)> lookup);

}  // namespace html
