// The post-install choices of the options, applied once per process.

#include <atomic>

#include "Installer/src/installer/download/TextConversion.h"
#include "Installer/src/installer/download/WebLinks.h"
#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/OptionTypes.h"
#include "Installer/src/installer/statistics/StatImpl.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/include/shell32.h"

namespace ZundInstaller {
namespace {

// Process-wide; the first call sets it, and every later call returns at once.
std::atomic<bool> defaultSettingsApplied{false};

// The thank-you page's address when the settings ask for the page; "" otherwise.
std::u16string ThankYouAddress() {
  IInstallerSettings& settings = InstallerSettingsImpl::Instance();
  if ((settings.GetShowFlags() & ThankYouPage) == 0) return {};
  std::u16string address = WebLinks::Instance().GetLink(Thank);
  // A missing or empty redirector gives no link, and so no page.
  if (address.empty()) return {};
  const std::u16string installationId = settings.GetOrGenerateInstallationID();
  if (!installationId.empty()) address += u"&guid=" + installationId;
  const std::u16string eventTime = StatImpl::Instance().GetThankPageResult();
  if (!eventTime.empty()) address += u"&eventTime=" + eventTime;
  return address;
}

}  // namespace

void ExecDefaultSettings() {
  // Two overlapping calls apply the choices once.
  if (defaultSettingsApplied.exchange(true)) return;
  // Each shortcut and run choice is read from its own bit, independently of the others.
  const std::uint32_t options = Options::Instance().GetInstallOptions();
  if ((options & DesktopShortcut) != 0) {
    CreateDesktopShortcut();
  } else {
    // The choice is withdrawn; a link already on the desktop stays.
    RegistryWrapper::DeleteKey(HKEY_CURRENT_USER, GetInstallationRegistryKey().c_str(), u"Desktop Shortcut");
  }
  if ((options & QuickLaunchShortcut) != 0) {
    CreateQuickLaunchShortcut();
  } else {
    RegistryWrapper::DeleteKey(HKEY_CURRENT_USER, GetInstallationRegistryKey().c_str(), u"Quick Launch Shortcut");
  }
  if ((options & RunAfterInstall) != 0) RunApplication();

  // The statistics hear of the page before the shell is asked to open it. SW_SHOWNA shows the
  // window without activating it.
  const std::u16string address = ThankYouAddress();
  if (address.empty()) return;
  StatImpl::Instance().OnThankPage(address);
  PV_LOG(Installer, Debug, "Navigate to " << Utf8FromWide(address));
  ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNA);
}

}  // namespace ZundInstaller
