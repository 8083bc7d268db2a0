/*
 * Maps between the severity scale, its registry names and its log-line letters by a linear search
 * of kLevels, and gives each module the tag its lines start with.
 */
#include "Installer/src/installer/logging/log_level.h"

#include <algorithm>

namespace Log {

std::string SeverityText(std::int32_t level) {
  for (const auto& entry : kLevels) {
    if (entry.level == level) return std::string(entry.letter);
  }
  // A value off the scale, such as 7, is shown as its number: "7".
  return std::to_string(level);
}

std::optional<Level::Enum> LevelFromName(std::u16string_view name) {
  for (const auto& entry : kLevels) {
    if (name.size() == entry.name.size() && std::equal(name.begin(), name.end(), entry.name.begin())) {
      return entry.level;
    }
  }
  return std::nullopt;
}

std::string_view ModuleTag(Module module) {
  switch (module) {
    case Module::Installer: return "inst";
    case Module::UiFramework: return "uieg";
    case Module::Analytics: return "anal";
    case Module::Network: return "netw";
    case Module::Utilities: return "util";
  }
  // A value outside the enumerators gets an empty tag.
  return "";
}

}  // namespace Log
