/*
 * Loads the application settings once, when the process's single object is built. The signed
 * document comes from an executable resource and must pass the manager's signature checks and
 * validation. The mutable section of a stored app-config.json is then merged in, and the immutable
 * and installer sections become cached flags. The later getters read either those cached fields or
 * the document itself. The build and registration switches skip all of this, which leaves the
 * document null and the settings invalid.
 */
#include "Installer/src/installer/options/InstallerSettingsImpl.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include <boost/algorithm/string/predicate.hpp>

#include "Installer/src/installer/catalogue/product.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/folders/SystemFolders.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/options/SettingsLookup.h"
#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/startup/command_line.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

using Settings::IsOne;
using Settings::Json;
using Settings::Member;

namespace {

// Resource identifiers passed to the settingsResource service: the settings document and the
// validator.
constexpr int kSettingsDocumentId = 10005;
constexpr int kValidatorId = 10007;

// Handed to the manager as a callback. Without a resource service it yields an empty string.
std::string EmbeddedValidator() {
  const auto& read = Services().settingsResource;
  return read ? read(kValidatorId) : std::string();
}

// Reads to end of file. Callers open in binary mode so the bytes reach the JSON parser unchanged.
std::string ReadWholeFile(std::ifstream& file) {
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

// A function-local static, so it is built once and its initialisation is thread-safe. The process
// command line must already be available at the first call.
IInstallerSettings& InstallerSettingsImpl::Instance() {
  static InstallerSettingsImpl settings(CommandLine::Instance());
  return settings;
}

InstallerSettingsImpl::InstallerSettingsImpl(const CommandLine& commandLine)
    : commandLine_(commandLine), productName_(kProductName), manager_(EmbeddedValidator) {
  Load();
}

InstallerSettingsImpl::~InstallerSettingsImpl() = default;

// If the document is missing or invalid, loaded_ stays false and every derived flag keeps its
// default.
void InstallerSettingsImpl::Load() {
  if (loaded_.load()) return;
  // A build writes a copy of the executable and registration only registers: neither
  // needs the settings.
  if (commandLine_.HasSwitch(u"-build") || commandLine_.HasSwitch(u"/regserver") ||
      commandLine_.HasSwitch(u"/unregserver")) {
    // Marked loaded without reading anything, so valid_ stays false and settings_ stays null.
    loaded_.exchange(true);
    return;
  }
  if (!LoadJsonSettings()) return;
  PatchExistentSettings();

  const Json& immutable = Member(settings_, {"applicationSettings", "immutable"});
  // Compared case-sensitively. "B2B" would leave the business model off.
  businessModelB2B_.exchange(Member(immutable, "businessModel") == "b2b");
  terminalServer_.exchange(IsOne(Member(immutable, "terminalServer")));

  const Json installer = Member(settings_, "installerSettings");
  // Only the three switches shown set bits. For example, all three on together with /quiet gives
  // InstallCompletePopup | EmailCollectionWindow.
  std::uint32_t show = 0;
  if (IsOne(Member(installer, {"show", "popup", "installComplete"}))) show |= InstallCompletePopup;
  if (IsOne(Member(installer, {"show", "page", "thankYou"}))) show |= ThankYouPage;
  if (IsOne(Member(installer, {"show", "window", "emailCollection"}))) show |= EmailCollectionWindow;
  if (commandLine_.HasSwitch(u"/quiet")) show &= ~static_cast<std::uint32_t>(ThankYouPage);
  showFlags_ = show;

  // Exact, case-sensitive matches only. Any other value leaves sourcePriority_ at 0.
  const Json& priority = Member(installer, {"updates", "sourcePriorityForMSIs"});
  if (priority == "server") sourcePriority_ = Server;
  if (priority == "fileSystem") sourcePriority_ = FileSystem;

  const Json& components = Member(installer, "installComponents");
  if (components.is_object() && components.contains("features")) {
    const Json& features = Member(components, "features");
    // A flag is set only when its key is present. An absent key leaves the optional empty, which
    // callers can tell apart from false.
    const auto take = [&](const char* name, std::optional<bool>& flag) {
      if (features.is_object() && features.contains(name)) flag = IsOne(Member(features, name));
    };
    take("internetBrowsersAddOns", browsersAddOns_);
    take("msOfficeAddIns", officeAddIns_);
    take("winExplorerPreviewPlugin", explorerPreview_);
  }
  loaded_.exchange(true);
}

bool InstallerSettingsImpl::LoadJsonSettings() {
  // Reset first, so an early return or a throw always reports the settings invalid.
  valid_.exchange(false);
  std::string text;
  try {
    const auto& read = Services().settingsResource;
    text = read ? read(kSettingsDocumentId) : std::string();
    if (text.empty()) return false;
    try {
      const std::string immutableKey = Base64Decode(Keys::SettingsImmutableKey);
      const std::string documentKey = Base64Decode(Keys::SettingsDocumentKey);
      // settings_ is kept whatever the checks decide, so later getters read the document even when
      // IsValid is false.
      settings_ = Json::parse(text);
      const Json working = Json::parse(text);
      bool valid = false;
      // Validation runs only after every signature verifies. A failed verification skips it and
      // leaves the settings invalid.
      if (manager_.VerifyAll(working, immutableKey, documentKey)) valid = manager_.ValidateInstallerSettings(working);
      valid_.exchange(valid);
    } catch (const std::exception& error) {
      PV_LOG(Installer, Error, "LoadJsonSettings failed: " << error.what());
      valid_.exchange(false);
    }
    try {
      // Read before the log statement, which would swallow the failure.
      const auto configId = Member(settings_, {"applicationSettings", "immutable", "configId"}).get<std::string>();
      PV_LOG(Installer, Debug, "LoadJsonSettings, configId:" << configId);
    } catch (const std::exception& error) {
      PV_LOG(Installer, Warning, error.what());
    }
  } catch (...) {
    valid_.exchange(false);
  }
  return valid_.load();
}

// Runs only after the embedded document proved valid. A missing or unopenable file leaves
// everything unchanged.
void InstallerSettingsImpl::PatchExistentSettings() {
  try {
    const std::u16string path = GetAppConfigPath();
    if (!PathExists(path)) return;
    std::ifstream file(FileSystemPath(path), std::ios::binary);
    if (!file) return;
    const Json stored = Json::parse(ReadWholeFile(file));

    JsonSettingsManager merge;
    const Json storedImmutable = Member(stored, {"applicationSettings", "immutable"});
    // configIds are compared case-insensitively and only when the stored immutable section
    // verifies. A difference marks the configuration as changed.
    if (merge.Verify(storedImmutable, Base64Decode(Keys::SettingsImmutableKey))) {
      const auto embeddedId = Member(settings_, {"applicationSettings", "immutable", "configId"}).get<std::string>();
      const auto storedId = Member(storedImmutable, "configId").get<std::string>();
      if (!boost::algorithm::iequals(embeddedId, storedId)) configChanged_.exchange(true);
    }

    const Json storedMutable = Member(stored, {"applicationSettings", "mutable"});
    // If the stored mutable section fails its signature check, nothing from it is merged.
    if (!merge.Verify(storedMutable, Base64Decode(Keys::SettingsDocumentKey))) return;

    Json merged = Member(settings_, {"applicationSettings", "mutable"});
    for (const auto& [name, value] : storedMutable.items()) {
      if (boost::algorithm::iequals(name, "signature")) continue;
      // With an unchanged configuration, a stored value replaces only a key the embedded section
      // already has, and extra stored keys are dropped. The two identity keys below are carried
      // even after a configuration change, so a changed config keeps only installationID and
      // downloadParams.
      if (!configChanged_.load() && merged.is_object() && merged.contains(name)) merged[name] = value;
      if (boost::algorithm::iequals(name, "installationID")) merged["installationID"] = value;
      if (boost::algorithm::iequals(name, "downloadParams")) merged["downloadParams"] = value;
    }
    // settings_ is written only here, so a throw earlier leaves it unmerged, although
    // configChanged_ may already be set.
    settings_["applicationSettings"]["mutable"] = std::move(merged);
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
  }
}

bool InstallerSettingsImpl::IsValid() { return valid_.load(); }

// The cache is static, so it is shared across instances. An empty configId is re-read on every
// call, and a missing one throws to the caller.
std::u16string InstallerSettingsImpl::GetConfigId() {
  static std::mutex mutex;
  static std::u16string cache;
  std::lock_guard lock(mutex);
  if (cache.empty()) {
    cache = pv::platform::ToUtf16(
        Member(settings_, {"applicationSettings", "immutable", "configId"}).get<std::string>());
  }
  return cache;
}

std::u16string InstallerSettingsImpl::GetProductName() { return productName_; }
bool InstallerSettingsImpl::IsBusinessModelB2B() { return businessModelB2B_.load(); }
bool InstallerSettingsImpl::IsTerminalServer() { return terminalServer_.load(); }
std::uint32_t InstallerSettingsImpl::GetShowFlags() { return showFlags_; }
std::uint32_t InstallerSettingsImpl::GetSourcePriorityForMSIs() { return sourcePriority_; }
void InstallerSettingsImpl::SetConfigChanged(bool changed) { configChanged_.exchange(changed); }
bool InstallerSettingsImpl::IsConfigChanged() { return configChanged_.load(); }
// Points into manager_, so it stays valid as long as this object, which for Instance is the whole
// process.
const std::vector<std::string>* InstallerSettingsImpl::GetSettingsErrors() { return &manager_.m_errors; }

bool InstallerSettingsImpl::IsUpdateOnStartUp() {
  return IsOne(Member(settings_, {"installerSettings", "updates", "triggers", "installer", "onStartUp"}));
}

bool InstallerSettingsImpl::IsInstallViewCancelHidden() {
  const Json& buttons = Member(settings_, {"installerSettings", "ui", "hide", "buttons"});
  if (buttons.is_null()) return false;
  // Each entry must match both name "cancel" and view "installView". Either one alone does not
  // hide the button.
  for (const auto& button : buttons) {
    if (Member(button, "name") == "cancel" && Member(button, "view") == "installView") return true;
  }
  return false;
}

void InstallerSettingsImpl::RestartServices() {
  for (const auto& name : GetProductServiceNames()) {
    try {
      const auto& restart = Services().restartServiceIfRunning;
      // A missing control service throws inside each iteration and is swallowed, so no service
      // restarts and no error surfaces.
      if (!restart) throw std::runtime_error("Windows services cannot be controlled");
      restart(name);
    } catch (...) {
      // Not installed, access denied, time-out: the next service is tried.
    }
  }
}

}  // namespace ZundInstaller
