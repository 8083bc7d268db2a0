#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Log {

// The severity of a record, in the order of the logger's scale.
namespace Level {
enum Enum : std::int32_t { Trace = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Fatal = 5 };
}

// One table for the scale: the name the registry value uses and the letter a log line shows.
struct LevelEntry {
  Level::Enum level;
  std::string_view name;
  std::string_view letter;
};

inline constexpr std::array<LevelEntry, 6> kLevels = {{
    {Level::Trace, "Trace", "T"},
    {Level::Debug, "Debug", "D"},
    {Level::Info, "Info", "I"},
    {Level::Warning, "Warning", "W"},
    {Level::Error, "Error", "E"},
    {Level::Fatal, "Fatal", "F"},
}};

// The letter of a severity; a value off the scale is written as its decimal number.
std::string SeverityText(std::int32_t level);

// The level whose name equals `name` exactly (case-sensitive), nullopt for any other text.
std::optional<Level::Enum> LevelFromName(std::u16string_view name);

// The module tag each installer log line starts with.
enum class Module { Installer, UiFramework, Analytics, Network, Utilities };
std::string_view ModuleTag(Module module);

}  // namespace Log
