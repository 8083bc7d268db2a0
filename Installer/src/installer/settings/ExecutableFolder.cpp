#include "Installer/src/installer/settings/ExecutableFolder.h"

#include <vector>

#include "platform/include/kernel32.h"

namespace ZundInstaller {

std::u16string RunningExecutableFolder() {
  std::vector<char16_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      const std::u16string path(buffer.data(), length);
      const auto slash = path.find_last_of(u"\\/");
      return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace ZundInstaller
