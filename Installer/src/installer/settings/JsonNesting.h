#pragma once

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

namespace ZundInstaller {

// Objects and arrays nested deeper than this are refused. Signing, verifying, copying
// and printing a document all recurse once per level, so a crafted file of a hundred
// thousand brackets would otherwise exhaust the stack; real settings nest a few levels.
inline constexpr std::size_t MaxJsonNesting = 512;

// Raises std::runtime_error when the value nests objects and arrays deeper than
// MaxJsonNesting. Walks without recursion.
void CheckJsonNesting(const nlohmann::json& value);
void CheckJsonNesting(const nlohmann::ordered_json& value);

}  // namespace ZundInstaller
