#pragma once

#include <string>

namespace ZundInstaller {

// The Windows path of the folder of the running executable (its full path without the
// last element); empty when the path cannot be had.
std::u16string RunningExecutableFolder();

}  // namespace ZundInstaller
