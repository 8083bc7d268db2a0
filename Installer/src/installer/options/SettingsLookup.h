#pragma once

// Read-only lookups into settings documents. The document is read by several threads at
// once, so a lookup never adds a member: a missing member reads as null; looking into a
// value that is neither an object nor null raises the JSON library's type error.

#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ZundInstaller::Settings {

using Json = nlohmann::ordered_json;

inline const Json& Null() {
  static const Json null;
  return null;
}

inline const Json& Member(const Json& value, std::string_view name) {
  if (value.is_null()) return Null();
  if (!value.is_object()) return value.at(std::string(name));  // raises the type error
  const auto found = value.find(name);
  return found == value.end() ? Null() : *found;
}

inline const Json& Member(const Json& value, std::initializer_list<std::string_view> path) {
  const Json* current = &value;
  for (const auto name : path) current = &Member(*current, name);
  return *current;
}

// Flags are the integers 1 and 0; `true`, `false`, strings and null are neither.
inline bool IsOne(const Json& value) { return value.is_number() && value == 1; }
inline bool IsZero(const Json& value) { return value.is_number() && value == 0; }

}  // namespace ZundInstaller::Settings
