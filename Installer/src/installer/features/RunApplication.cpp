// The start of the installed application: as the desktop user first, then through the
// shell's "open"; never elevated on purpose.

#include <exception>
#include <string>

#include "Installer/src/installer/download/TextConversion.h"
#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/msi/error_texts.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/startup/SpawnAsUser.h"
#include "Installer/src/installer/statistics/StatImpl.h"
#include "Support/src/utilities-lib/com_error_text.h"
#include "platform/include/comdef.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/include/shlwapi.h"

namespace ZundInstaller {
namespace {

constexpr char kNoDesktopShellText[] = "The desktop shell did not start the application.";

}  // namespace

void RunApplication() {
  bool started = false;
  std::string errorText;
  // A Windows path: the install folder and the executable's name, one backslash between.
  const std::u16string path = Options::Instance().GetInstallFolder() + u"\\" + GetApplicationExeName();
  PV_LOG(Installer, Debug, "run application " << path);

  if (!PathFileExistsW(path.c_str())) {
    errorText = "Application not found!";
  } else {
    bool spawned = false;
    try {
      PV_LOG(Installer, Debug, "SpawnAsUser ... ");
      // Without a desktop shell nothing starts: that is a failure, and the shell's "open"
      // below still gets its chance.
      spawned = SpawnAsUser::Execute(path, u"");
      if (spawned) {
        PV_LOG(Installer, Debug, "SpawnAsUser success");
        started = true;
      } else {
        errorText = kNoDesktopShellText;
        PV_LOG(Installer, Warning, "SpawnAsUser failed: " << errorText);
      }
    } catch (const std::exception& error) {
      errorText = error.what();
      PV_LOG(Installer, Warning, "SpawnAsUser failed: " << errorText);
    } catch (const _com_error& error) {
      errorText = ComErrorText(error);
      PV_LOG(Installer, Warning, "SpawnAsUser failed: " << errorText);
    }
    if (!spawned) {
      PV_LOG(Installer, Debug, "ShellExecute open ...");
      const auto result =
          reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      if (result <= 32) {
        const DWORD lastError = GetLastError();
        errorText = MSIInstaller::FormatSystemError(lastError);
        PV_LOG(Installer, Warning, "ShellExecute failed with code " << static_cast<std::int64_t>(result)
                                                                    << ", lastError:" << lastError << " " << errorText);
      }
    }
  }
  StatImpl::Instance().OnAppOpen(Utf8FromWide(GetApplicationExeName()), started, errorText);
}

}  // namespace ZundInstaller
