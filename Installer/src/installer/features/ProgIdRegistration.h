#pragma once

#include <string>

#include "win-common/src/os_info.h"

namespace ZundInstaller {

// The application's registration as a ProgID under HKEY_CLASSES_ROOT, for one removal.
struct ProgIdRegistration {
  explicit ProgIdRegistration(std::u16string progId) : progId(std::move(progId)) {}

  // Deletes the "AppUserModelID" value (Windows 7 and Windows Server 2012 on), the
  // "shell\open" and "shell\print" keys and the ProgID key, then tells the shell that
  // associations changed. Registry failures are logged by the registry wrapper.
  void Remove();

  std::u16string progId;
  OsInfo osInfo;
};

}  // namespace ZundInstaller
