#pragma once

#include <string>
#include <string_view>

namespace pv::platform {

// UTF-16 <-> UTF-8 for the platform's own use (file names, stored text). Ill-formed
// input (unpaired surrogates, invalid UTF-8) becomes U+FFFD rather than being dropped.
std::string ToUtf8(std::u16string_view text);
// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);
std::u16string ToUtf16(std::string_view text);

// Windows compares names (paths, registry keys, resource types) by upper-casing each
// UTF-16 code unit; these follow the same rule.
char16_t UpcaseUnit(char16_t unit);
std::u16string Upcase(std::u16string_view text);
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoreCase(std::string_view a_utf8, std::string_view b_utf8);

}  // namespace pv::platform
