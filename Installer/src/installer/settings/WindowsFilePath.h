#pragma once

#include <filesystem>
#include <string_view>

namespace ZundInstaller {

// The file that a Windows path names on this machine, for the C++ streams with which the
// installer reads and writes its documents (the C runtime's share of the port: the
// original opens such paths by name). A path that names no place on the machine gives an
// empty path, which no stream opens.
std::filesystem::path StreamPath(std::u16string_view windowsPath);

}  // namespace ZundInstaller
