#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZundInstaller {

// A four-part version; 0.0.0.0 means none. Compared part by part from the first.
struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t revision = 0;

  // Reads a text whose whole matches "(\d+).(\d+).(\d+).(\d+).*?", where each "." is any
  // one character: four numbers with one character between them, anything after the
  // fourth. Any other text gives 0.0.0.0.
  static Version Parse(std::u16string_view text);
  static Version Parse(std::string_view text);

  // "major.minor.build.revision".
  std::string ToString() const;

  auto operator<=>(const Version&) const = default;
};

// The setup program's own version.
inline constexpr Version kInstallerVersion{9, 1, 59, 3267};

}  // namespace ZundInstaller
