// Wildcard patterns: * any run, ? one character, # one digit, [...] a class.
#pragma once

#include <cstddef>

namespace tool {

// 0 when the whole text (up to `length` or a NUL) matches the pattern, -1 otherwise.
int wildcard_match(const char* text, size_t length, const char* pattern);
int wildcard_match(const char16_t* text, size_t length, const char16_t* pattern);

}  // namespace tool
