/*
 * Measures how deep objects and arrays nest, using an explicit stack of value and depth pairs, for
 * both JSON types.
 */
#include "Installer/src/installer/settings/JsonNesting.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ZundInstaller {

namespace {

template <class Json>
void CheckNesting(const Json& value) {
  // The root counts as level 1, so the error comes at the first structured value on level 513;
  // scalars never enter the stack.
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [current, depth] = pending.back();
    pending.pop_back();
    if (!current->is_structured()) continue;
    if (depth > MaxJsonNesting) {
      throw std::runtime_error("JSON document nested deeper than " + std::to_string(MaxJsonNesting) + " levels");
    }
    for (const auto& child : *current) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
}

}  // namespace

void CheckJsonNesting(const nlohmann::json& value) { CheckNesting(value); }
void CheckJsonNesting(const nlohmann::ordered_json& value) { CheckNesting(value); }

}  // namespace ZundInstaller
