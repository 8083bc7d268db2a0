// Prints the program's own module path and folder, one per line, in UTF-8: run from
// wherever a test copied it, it shows what PathHelpers makes of that place.

#include <cstdio>

#include "platform/machine/text.h"
#include "win-common/src/path_helpers.h"

int main() {
  const auto file = pv::platform::ToUtf8(WinCommon::PathHelpers::GetModuleFilePath(nullptr));
  const auto folder = pv::platform::ToUtf8(WinCommon::PathHelpers::GetModuleFolderPath(nullptr));
  std::printf("%s\n%s\n", file.c_str(), folder.c_str());
  return 0;
}
