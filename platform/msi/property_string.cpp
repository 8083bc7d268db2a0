/*
 * Splits the property part of a command line into name and value pairs in one left-to-right scan,
 * failing as a whole on the first malformed pair, and tells public names from private ones.
 */
#include "platform/msi/property_string.h"

namespace pv::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

std::optional<PropertyList> ParsePropertyString(std::u16string_view text) {
  PropertyList properties;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) return properties;
    const std::size_t name_start = i;
    while (i < text.size() && text[i] != u'=' && !IsBlank(text[i]) && text[i] != u'"') ++i;
    // A name ends at "=", a blank or a quote, so `A B=1` fails at the blank and `=1` fails for its
    // empty name.
    if (i == text.size() || text[i] != u'=' || i == name_start) return std::nullopt;
    std::u16string name(text.substr(name_start, i - name_start));
    ++i;  // '='
    std::u16string value;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == u'"') {
        // Inside a quoted run a doubled quote is kept as one: `X="a ""b"""` yields `a "b"`.
        if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
          value.push_back(u'"');
          i += 2;
          continue;
        }
        // A quote toggles quoting anywhere in a value: `P=a"b c"d` yields `ab cd`.
        quoted = !quoted;
        ++i;
        continue;
      }
      value.push_back(text[i++]);
    }
    if (quoted) return std::nullopt;
    properties.emplace_back(std::move(name), std::move(value));
  }
}

bool IsPublicProperty(std::u16string_view name) {
  if (name.empty()) return false;
  for (const char16_t c : name) {
    // Only ASCII lower-case letters make a name private.
    if (c >= u'a' && c <= u'z') return false;
  }
  return true;
}

}  // namespace pv::platform
