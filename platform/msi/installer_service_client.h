#pragma once

// The installing process's side of the Windows Installer service: the process-wide UI
// settings (internal UI level, external UI handler, log) and running one operation in
// the machine's service (msiexec.exe of the machine root) while its messages go to the
// handler.

#include <string>
#include <vector>

#include "platform/include/msi.h"

namespace pv::platform {

struct ExternalUi {
  INSTALLUI_HANDLERW handler = nullptr;
  DWORD filter = 0;
  LPVOID context = nullptr;
};

INSTALLUILEVEL ExchangeInternalUiLevel(INSTALLUILEVEL level);
ExternalUi ExchangeExternalUi(const ExternalUi& ui);
void SetInstallLog(DWORD mode, const std::u16string& windows_path, DWORD attributes);

// Runs msiexec.exe with `arguments` (an operation switch, its target, NAME=value
// properties) and the process's log settings; messages go to the external handler.
// ERROR_INSTALL_SERVICE_FAILURE when the service cannot start. An exception thrown by the
// handler ends the operation (it rolls back) and then passes to the caller.
UINT RunInstallerService(const std::vector<std::u16string>& arguments);

}  // namespace pv::platform
