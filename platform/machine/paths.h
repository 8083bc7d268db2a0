#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pv::platform {

// Windows paths of the emulated machine and the Linux files behind them.
//
// Drive C: is <root>/c; drive Z: is the Linux file system from "/", so that anything
// outside the machine root (the build tree, say) still has a Windows path. Both
// separators are accepted, "\\?\" prefixes are dropped, "." and ".." are folded, and a
// relative path is taken from the current directory. Each component is matched
// case-insensitively against what exists, as Windows does; components that do not
// exist yet keep the case they were written in (so they are created that way).

// The Linux path behind a Windows path, or nullopt when the path names no place on this
// machine (another drive letter, a UNC share, an empty path).
std::optional<std::filesystem::path> ToLinuxPath(std::u16string_view windows_path);

// The Windows path of a Linux path: "C:\..." inside <root>/c, "Z:\..." elsewhere.
std::u16string ToWindowsPath(const std::filesystem::path& linux_path);

}  // namespace pv::platform
