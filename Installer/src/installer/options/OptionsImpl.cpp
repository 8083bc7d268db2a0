/*
 * The installer's process-wide options object. Instance builds one OptionsImpl and fills it once
 * through FinalConstruct, which merges installer settings, command-line switches, a registry value
 * and the installed MSI products into module, feature, property and option state. FinalConstruct
 * also starts a worker thread that computes the available features of the main and create modules.
 * Cleanup, called from the destructor, joins that thread, the report thread and the up-to-date
 * thread, each under its own mutex, and then clears the initialized flag. The remaining members
 * are mostly accessors; two free helpers turn option bits and module bits into display names.
 */
#include "Installer/src/installer/options/OptionsImpl.h"

#include <array>
#include <mutex>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/folders/OptionsLog.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/msi/msi_database.h"
#include "Installer/src/installer/msi/msi_product.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/startup/command_line.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"

namespace ZundInstaller::Options {

namespace {

// Set only at the end of a FinalConstruct that ran to completion and cleared by Cleanup, so it
// stays false when FinalConstruct returns early for a service switch.
std::atomic<bool> g_initialized{false};

// Key under which the main module's entries live in moduleProperties and moduleFeatures.
std::u16string MainId() { return std::u16string(ModuleCatalogueAt(Main).id); }

// Waits for a worker thread of the options and releases it; never throws.
void JoinAndRelease(std::unique_ptr<std::thread>& thread, std::mutex& mutex) {
  // Joining while holding the worker's mutex means two threads waiting for the same worker cannot
  // both join one thread object; the pointer is reset afterwards, so later calls find nothing to
  // join.
  std::lock_guard lock(mutex);
  try {
    if (thread && thread->joinable()) thread->join();
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN("Cleanup", Error, error.what());
  } catch (...) {
    PV_OPTIONS_LOG_IN("Cleanup", Error, "OptionsImpl Cleanup failed: unknown error!");
  }
  thread.reset();
}

}  // namespace

// The function-local static and call_once make the first caller construct the object and run
// FinalConstruct exactly once; concurrent callers block until it has finished and then get the
// filled object.
IOptions& Instance() {
  static OptionsImpl options;
  static std::once_flag filled;
  std::call_once(filled, [] { options.FinalConstruct(); });
  return options;
}

bool IsInitialized() { return g_initialized.load(); }

OptionsImpl::OptionsImpl() = default;

OptionsImpl::~OptionsImpl() { Cleanup(); }

void OptionsImpl::FinalConstruct() {
  const CommandLine& commandLine = CommandLine::Instance();
  // With any of these switches the options stay empty and g_initialized stays false.
  for (const char16_t* service : {u"/regserver", u"/unregserver", u"/call-rescan-plugins"}) {
    if (commandLine.HasSwitch(service)) return;
  }
  IInstallerSettings& settings = InstallerSettingsImpl::Instance();
  // The Get calls fetch the settings' defaults first, because the Apply calls below edit those
  // values in place; swapping the order would let the defaults overwrite the command-line
  // switches.
  moduleFeatures = settings.GetModuleFeatures();
  moduleProperties[MainId()] = settings.GetMsiProperties();
  settings.ApplyIntegrationSwitches(moduleFeatures);
  settings.ApplyDriveSwitches(moduleProperties);
  installOptions = settings.GetApplicationOptions();
  settings.ApplyOptionSwitches(installOptions, moduleProperties);
  chosenModules = settings.GetModules();
  SetDefaultInstallFolder();

  // The command-line switch wins over the per-user registry value; with neither, installLogMode
  // stays empty.
  if (commandLine.HasSwitch(u"/installlogmode")) {
    installLogMode = commandLine.GetSwitchValue(u"/installlogmode");
  } else if (RegistryWrapper::ValueExist(HKEY_CURRENT_USER, GetSoftwareRegistryPath(), u"installlogmode")) {
    RegistryWrapper::LoadStringW(HKEY_CURRENT_USER, GetSoftwareRegistryPath(), u"installlogmode", installLogMode);
  }

  LoadProxy();

  preinstalledModules = GetInstalledModules();
  // Modules already on the machine are added to the chosen set, so an existing installation stays
  // selected; its main features are taken over only when the result carries no kModulesCheckFailed
  // bit.
  if (preinstalledModules != 0) chosenModules |= preinstalledModules;
  if (preinstalledModules != 0 && (preinstalledModules & kModulesCheckFailed) == 0) ApplyInstalledMainFeatures();

  // The lock is held while the pointer is assigned, so a Cleanup on another thread cannot join a
  // half-assigned thread object.
  std::lock_guard lock(availableFeaturesThreadMutex);
  availableFeaturesThread = std::make_unique<std::thread>([this] {
    // Registers its own id first, so the availability calls it makes do not wait for this same
    // thread.
    NoteAvailableFeaturesThread(std::this_thread::get_id());
    GetAvailableFeaturesOfMainModule();
    GetAvailableFeaturesOfCreateModule();
  });

  // Set after the worker has started, so IsInitialized can already be true while the available
  // features are still being computed.
  g_initialized.store(true);
  PV_OPTIONS_LOG(Debug, "OptionsImpl initialized");
}

void OptionsImpl::Cleanup() {
  JoinAndRelease(availableFeaturesThread, availableFeaturesThreadMutex);
  JoinAndRelease(featuresReportThread, featuresReportThreadMutex);
  JoinAndRelease(upToDateThread, upToDateThreadMutex);
  g_initialized.store(false);
}

std::u16string OptionsImpl::GetInstallFolder() { return installFolder; }
// atomic_store and atomic_load let worker threads read a whole record while another thread
// replaces it.
void OptionsImpl::SetProxyInfo(std::shared_ptr<ProxyInfo> record) { std::atomic_store(&proxy, std::move(record)); }
std::shared_ptr<ProxyInfo> OptionsImpl::GetProxyInfo() { return std::atomic_load(&proxy); }
void OptionsImpl::SetUpdateInstalledModules(bool update) { updateInstalledModules = update; }
bool OptionsImpl::GetUpdateInstalledModules() { return updateInstalledModules; }
void OptionsImpl::SetAppWasRunning(bool running) { appWasRunning = running; }
bool OptionsImpl::GetAppWasRunning() { return appWasRunning; }
void OptionsImpl::SetRunAppMode(bool run) { runApplication = run; }
// Stays empty until SetRunAppMode is called, so callers can tell "not chosen" from false.
std::optional<bool> OptionsImpl::GetRunAppMode() { return runApplication; }
void OptionsImpl::SetExtraMode(ExtraMode_t mode) { extraMode = mode; }
ExtraMode_t OptionsImpl::GetExtraMode() { return extraMode; }
void OptionsImpl::SetModules(std::uint32_t modules) { chosenModules = modules; }
std::uint32_t OptionsImpl::GetModules() { return chosenModules; }
void OptionsImpl::ClearModules() { chosenModules = 0; }
std::uint32_t OptionsImpl::GetPreinstalledModules() { return preinstalledModules; }
void OptionsImpl::SetRequiredSpaceMb(std::int32_t megabytes) { requiredSpaceMb = megabytes; }
std::int32_t OptionsImpl::GetRequiredSpaceMb() { return requiredSpaceMb; }
void OptionsImpl::SetStringValue(const std::u16string& name, const std::u16string& value) {
  stringValues[name] = value;
}
void OptionsImpl::EraseStringValue(const std::u16string& name) { stringValues.erase(name); }
void OptionsImpl::ClearStringValues() { stringValues.clear(); }
std::size_t OptionsImpl::GetStringValueCount() { return stringValues.size(); }
// operator[] inserts 0 for the main module when no entry exists, so this getter can add an entry.
std::uint32_t OptionsImpl::GetMainModuleFeatures() { return moduleFeatures[MainId()]; }
void OptionsImpl::SetMainModuleFeatures(std::uint32_t features) { moduleFeatures[MainId()] = features; }
Version OptionsImpl::GetInstalledAppVersion() { return installedAppVersion; }
// Main alone gives false; any of Edit, Ocr or OcrTess gives true.
bool OptionsImpl::HasAdditionalModules() { return (chosenModules & (Edit | Ocr | OcrTess)) != 0; }
std::uint32_t OptionsImpl::GetInstallOptions() { return installOptions; }
void OptionsImpl::SetInstallOptions(std::uint32_t options) { installOptions = options; }
std::u16string OptionsImpl::GetInstallLogMode() { return installLogMode; }
ModuleProperties OptionsImpl::GetModuleProperties() { return moduleProperties; }
ModuleFeatures OptionsImpl::GetModuleFeatures() { return moduleFeatures; }
std::string OptionsImpl::GetHttpExtraString() { return httpExtraString; }
std::u16string OptionsImpl::GetModuleVersion() { return moduleVersion; }
void OptionsImpl::SetModuleVersion(const std::u16string& version) { moduleVersion = version; }

std::u16string OptionsImpl::GetStringValue(const std::u16string& name) {
  const auto found = stringValues.find(name);
  // A missing name and a stored empty string both read as "".
  return found == stringValues.end() ? std::u16string() : found->second;
}

void OptionsImpl::SetModuleValue(const std::u16string& moduleId, std::int32_t value) { moduleValues[moduleId] = value; }

std::int32_t OptionsImpl::GetModuleValue(const std::u16string& moduleId) {
  const auto found = moduleValues.find(moduleId);
  // -1 marks a module with no stored value.
  return found == moduleValues.end() ? -1 : found->second;
}

// Walks the catalogue, so ids stored in moduleValues but absent from the catalogue never count.
// Example: mask Main|Edit with main = 10 and no edit entry gives 10.
std::int32_t OptionsImpl::SumModuleValues(std::uint32_t modules) {
  std::int32_t sum = 0;
  for (const auto& module : kModuleCatalogue) {
    if ((modules & module.flag) == 0) continue;
    const auto found = moduleValues.find(std::u16string(module.id));
    if (found != moduleValues.end()) sum += found->second;
  }
  return sum;
}

void OptionsImpl::SetModuleProperties(ModuleProperties&& properties) {
  // Guards against moving the map into itself, which clear would otherwise empty first.
  if (&properties == &moduleProperties) return;
  moduleProperties.clear();
  moduleProperties = std::move(properties);
}

void OptionsImpl::SetModuleFeatures(const ModuleFeatures& features) {
  if (&features == &moduleFeatures) return;
  moduleFeatures.clear();
  moduleFeatures = features;
}

// The x64 upgrade code is queried only when the x86 one is not installed. installedAppVersion
// comes from the first installed module in catalogue order and is kept once set, also across later
// calls.
std::uint32_t OptionsImpl::GetInstalledModules() {
  std::uint32_t installed = 0;
  for (const auto& module : kModuleCatalogue) {
    const std::u16string x86(module.upgradeCodeX86), x64(module.upgradeCodeX64);
    const bool underX86 = IsProductInstalled(x86);
    if (!underX86 && !IsProductInstalled(x64)) continue;
    installed |= module.flag;
    if (installedAppVersion == Version{}) installedAppVersion = MsiProduct(underX86 ? x86 : x64, false).GetVersionNumber();
  }
  return installed;
}

bool OptionsImpl::IsPackageNotOlderThanInstalledApp(const std::u16string& packagePath) {
  // With no installed version known, or an unreadable package version, the package counts as
  // acceptable.
  if (installedAppVersion == Version{}) return true;
  const std::u16string text = GetMsiFileVersion(packagePath);
  if (text.empty()) return true;
  return !(Version::Parse(text) < installedAppVersion);
}

std::string GetInstallOptionName(std::uint32_t option) {
  static constexpr std::array<std::pair<std::uint32_t, const char*>, 10> kNames = {{
      {SetAsDefault, "Set Application As Default"},
      {DesktopShortcut, "Create Desktop Shortcut"},
      {QuickLaunchShortcut, "Create Quick Launch ShortCut"},
      {UpdateNotifications, "Enable update notification"},
      {RunAfterInstall, "Run Application"},
      {MiniMessenger, "Mini Messenger"},
      {HibernateOnClose, "Hibernate On Close"},
      {NotificationSystemOff, "Disable Notification System"},
      {AppTrack, "In App Tracking"},
      {CheckUpdates, "Check for updates"},
  }};
  for (const auto& [bit, name] : kNames) {
    // Matches a single bit exactly, so a combined mask such as 6 (SetAsDefault|DesktopShortcut)
    // returns "".
    if (bit == option) return name;
  }
  return {};
}

std::set<std::u16string> GetModuleDisplayNames(std::uint32_t modules) {
  // std::set keeps the names sorted alphabetically, not in bit order.
  std::set<std::u16string> names;
  if ((modules & Main) != 0) names.insert(u"Main");
  if ((modules & Edit) != 0) names.insert(u"Edit");
  if ((modules & Ocr) != 0) names.insert(u"OCR Advanced");
  if ((modules & OcrTess) != 0) names.insert(u"OCR Standard");
  return names;
}

}  // namespace ZundInstaller::Options
