// Saving app-config.json: the application part of the settings with the user's choices,
// the download parameters and the installation identifier, freshly signed.

#include <atomic>
#include <fstream>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/folders/InstallerFolders.h"
#include "Installer/src/installer/folders/PathJoin.h"
#include "Installer/src/installer/folders/SystemFolders.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/SettingsLookup.h"
#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Support/src/utilities-lib/guid_generation.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

using Settings::Json;
using Settings::Member;

namespace {

// The JSON stores flags as 1 or 0, not as booleans.
int Bit(std::uint32_t options, std::uint32_t bit) { return (options & bit) != 0 ? 1 : 0; }

}  // namespace

std::u16string GetAppConfigPath() { return JoinPath(GetCommonFilesDir(), u"app-config.json"); }

void WriteAppConfig(const Json& document) {
  // One tab per level, with ensure_ascii off so non-ASCII text is written as UTF-8 rather than as
  // escapes.
  const std::string text = document.dump(1, '\t', false);
  // Every failure returns silently, and callers learn nothing of it.
  if (text.empty()) return;
  const std::u16string path = GetAppConfigPath();
  if (path.empty()) return;
  const auto file = FileSystemPath(path);
  if (file.empty()) return;
  // Binary keeps the dumped newlines as written, and trunc drops the old content as soon as the
  // stream opens.
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  if (!stream) return;
  stream << text;
  stream.close();
  // Everyone's full access to the file is not granted: this machine keeps no access
  // lists, so every user can already replace it.
}

void InstallerSettingsImpl::SaveAppConfig(bool forceDownloadParams) {
  auto& options = Options::Instance();
  const std::uint32_t bits = options.GetInstallOptions();

  // Starts from the stored mutable part so keys not set below survive; a missing part starts as an
  // empty object.
  Json changed = Member(settings_, {"applicationSettings", "mutable"});
  if (changed.is_null()) changed = Json::object();
  changed["miniMessenger"] = Bit(bits, MiniMessenger);
  changed["appTrack"] = Bit(bits, AppTrack);
  changed["hibernateOnClose"] = Bit(bits, HibernateOnClose);
  // Inverted: the NotificationSystemOff bit gives 0 and its absence gives 1.
  changed["notificationSystem"] = (bits & NotificationSystemOff) != 0 ? 0 : 1;
  changed["updates"]["notification"] = Bit(bits, UpdateNotifications);

  const ModuleProperties properties = options.GetModuleProperties();
  if (!properties.empty()) {
    const auto main = properties.find(std::u16string(ModuleCatalogueAt(Main).id));
    if (main != properties.end()) {
      const auto check = main->second.find(u"ENABLE_CHECK_UPDATES");
      // Written only when the main module's properties carry ENABLE_CHECK_UPDATES: "0" gives 0 and
      // any other value 1. Otherwise the stored value stays.
      if (check != main->second.end()) changed["updates"]["check"] = check->second == u"0" ? 0 : 1;
    }
  }

  const auto params = changed.find("downloadParams");
  // Kept from the stored file unless absent, null or forced. Rebuilding needs the
  // originDownloadParams service, and saving throws without it.
  if (params == changed.end() || params->is_null() || forceDownloadParams) {
    PV_LOG(Installer, Debug, "resolve downloadParams ...");
    const auto& origin = Services().originDownloadParams;
    if (!origin) throw std::logic_error("The download parameters are not available");
    Json downloadParams = Json::object();
    for (const auto& [name, value] : origin()) {
      // Empty values are dropped. If none is left the member is written as null, so the next save
      // rebuilds it.
      if (!value.empty()) downloadParams[pv::platform::ToUtf8(name)] = pv::platform::ToUtf8(value);
    }
    changed["downloadParams"] = downloadParams.empty() ? Json() : std::move(downloadParams);
  }

  const std::u16string installationId = GetOrGenerateInstallationID();
  // An empty identifier leaves any stored installationID in place.
  if (!installationId.empty()) changed["installationID"] = pv::platform::ToUtf8(installationId);

  // Composed outside the log statements, which would swallow a failure.
  const std::u16string configId = GetConfigId();
  const std::string downloadParamsText = changed["downloadParams"].dump();
  PV_LOG(Installer, Debug, "configId: " << configId);
  PV_LOG(Installer, Debug, "installationID: " << installationId);
  PV_LOG(Installer, Debug, "downloaderParams: " << downloadParamsText);

  // Signing comes after every change to the mutable part, so the signature covers all the fields
  // written above.
  manager_.Sign(changed, Base64Decode(Keys::InstallerPublicKey));

  Json document = Json::object();
  // The other applicationSettings members are copied from settings_ and only the mutable part is
  // replaced; nothing outside applicationSettings is written.
  document["applicationSettings"] = Member(settings_, "applicationSettings");
  document["applicationSettings"]["mutable"] = std::move(changed);
  WriteAppConfig(document);
}

std::u16string InstallerSettingsImpl::GetOrGenerateInstallationID() {
  const auto& statistics = Services().statistics;
  // Sources in order: the statistics service when both callbacks are set and it reports
  // initialized, then the stored installationID, then a GUID generated once.
  if (statistics.isInitialized && statistics.isInitialized() && statistics.installationId) {
    std::u16string id = statistics.installationId();
    if (!id.empty()) return id;
  }
  PV_LOG(Installer, Warning, "Failed to GetInstallationID from StatImpl::Instance()! Bug!");
  const Json stored = Member(settings_, {"applicationSettings", "mutable"});
  const Json& id = Member(stored, "installationID");
  if (stored.is_object() && stored.contains("installationID")) return pv::platform::ToUtf16(id.get<std::string>());
  PV_LOG(Installer, Warning, "Failed to find applicationSettings / mutable / installationID! Probably Bug!");
  std::lock_guard lock(generatedIdLock_);
  // Under the lock, generatedId_ is made once, so later calls on this object return the same GUID.
  if (generatedId_.empty()) generatedId_ = GenerateGuid(true);
  PV_LOG(Installer, Warning, "New installationID = " << generatedId_);
  return generatedId_;
}

void InstallerSettingsImpl::SaveAppConfigOnUpdate(bool forceDownloadParams) {
  const ExtraMode_t mode = Options::Instance().GetExtraMode();
  // Modes 0, 1 and 7 neither write the file nor restart services.
  if (mode == 0 || mode == 1 || mode == 7) return;
  static std::atomic<bool> saved{false};
  // The exchange lets only the first call in the process go on, even across threads. The flag is
  // set before saving, so later calls skip even if that save throws.
  if (saved.exchange(true)) return;
  PV_LOG(Installer, Debug, "Saving app-config.json ...");
  SaveAppConfig(forceDownloadParams);
  PV_LOG(Installer, Debug, "Restart services ...");
  RestartServices();
}

}  // namespace ZundInstaller
