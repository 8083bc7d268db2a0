#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/options/HttpInterfaces.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/ProxyInfo.h"

namespace ZundInstaller::Options {

struct OptionsImpl : public IOptions {
  OptionsImpl();
  ~OptionsImpl() override;
  OptionsImpl(const OptionsImpl&) = delete;
  OptionsImpl& operator=(const OptionsImpl&) = delete;

  // Fills the options from the settings, the command line and the machine; run once by
  // Instance.
  void FinalConstruct();

  void Cleanup() override;
  std::u16string GetInstallFolder() override;
  void SetInstallFolder(const std::u16string& path) override;
  void SetProxyInfo(std::shared_ptr<ProxyInfo> proxy) override;
  std::shared_ptr<ProxyInfo> GetProxyInfo() override;
  void SaveProxy() override;
  void SetUpdateInstalledModules(bool update) override;
  bool GetUpdateInstalledModules() override;
  void SetAppWasRunning(bool running) override;
  bool GetAppWasRunning() override;
  void SetRunAppMode(bool run) override;
  std::optional<bool> GetRunAppMode() override;
  void SetExtraMode(ExtraMode_t mode) override;
  ExtraMode_t GetExtraMode() override;
  void SetModules(std::uint32_t modules) override;
  std::uint32_t GetModules() override;
  void ClearModules() override;
  std::uint32_t GetInstalledModules() override;
  std::uint32_t GetPreinstalledModules() override;
  std::uint32_t GetOutOfDateModules(std::uint32_t mask, bool showErrorPopup, bool useLocalPackages,
                                    Version* newestVersion, bool force) override;
  PropertyMap GetMsiProperties(const std::u16string& moduleId, const std::u16string& packagePath) override;
  bool IsMainModuleUpToDate() override;
  void StartMainModuleUpToDateCheck() override;
  void SetModuleValue(const std::u16string& moduleId, std::int32_t value) override;
  std::int32_t SumModuleValues(std::uint32_t modules) override;
  std::int32_t GetModuleValue(const std::u16string& moduleId) override;
  void SetRequiredSpaceMb(std::int32_t megabytes) override;
  std::int32_t GetRequiredSpaceMb() override;
  void SetStringValue(const std::u16string& name, const std::u16string& value) override;
  std::u16string GetStringValue(const std::u16string& name) override;
  void EraseStringValue(const std::u16string& name) override;
  void ClearStringValues() override;
  std::size_t GetStringValueCount() override;
  std::uint32_t GetMainModuleFeatures() override;
  std::uint32_t GetAvailableFeaturesOfMainModule() override;
  void SetMainModuleFeatures(std::uint32_t features) override;
  std::uint32_t GetAvailableFeaturesOfCreateModule() override;
  std::uint32_t GetModuleFlag(const std::u16string& name) override;
  std::uint32_t ParseModules(const std::string& text) override;
  std::string FindParentModule(const std::string& feature) override;
  Version GetInstalledAppVersion() override;
  bool IsPackageNotOlderThanInstalledApp(const std::u16string& packagePath) override;
  bool HasAdditionalModules() override;
  std::uint32_t GetInstallOptions() override;
  void SetInstallOptions(std::uint32_t options) override;
  std::u16string GetInstallLogMode() override;
  ModuleProperties GetModuleProperties() override;
  void SetModuleProperties(ModuleProperties&& properties) override;
  ModuleFeatures GetModuleFeatures() override;
  void SetModuleFeatures(const ModuleFeatures& features) override;
  std::u16string GetChosenFeaturesText() override;
  void StartChosenFeaturesReport() override;
  std::string GetHttpExtraString() override;
  std::u16string GetModuleVersion() override;
  void SetModuleVersion(const std::u16string& version) override;
  void RemovePreviousVersionFromAppSettings() override;
  std::shared_ptr<http::Settings> GetHttpSettings() override;

  // Install folder and application options file.
  void SetDefaultInstallFolder();
  void SaveAppSettingsToFile();
  // Proxy record from the application options file.
  void LoadProxy();
  // Features of an installed main module taken over into the feature bits.
  void ReadInstalledMainFeatures();
  void ApplyInstalledMainFeatures();
  // The display names of the chosen modules and features.
  std::set<std::u16string> GetChosenFeatureNames();
  // Body of the up-to-date check thread.
  void CheckMainModuleUpToDate();
  // The main module's download information, queried at most once per process.
  http::ContentInfo RemoteContentInfo();

  class HttpSettings;

  ExtraMode_t extraMode = ExtraNone;
  std::u16string installLogMode;
  std::u16string installFolder;
  std::shared_ptr<ProxyInfo> proxy = std::make_shared<ProxyInfo>();
  std::map<std::u16string, std::u16string> stringValues;
  std::uint32_t chosenModules = 0;
  std::uint32_t preinstalledModules = 0;
  std::uint32_t outOfDateModules = 0;
  std::uint32_t installOptions = 0;
  PropertyMap commonMsiProperties;
  ModuleProperties moduleProperties;
  ModuleFeatures moduleFeatures;
  std::optional<std::uint32_t> availableMainFeatures;
  std::optional<std::uint32_t> availableCreateFeatures;
  Version installedAppVersion;
  std::u16string moduleVersion;
  std::atomic<bool> mainModuleUpToDate{true};
  std::atomic<std::shared_ptr<http::ContentInfo>> remoteContentInfo;
  std::unique_ptr<std::thread> upToDateThread;
  bool updateInstalledModules = false;
  bool appWasRunning = false;
  std::optional<bool> runApplication;
  std::int32_t requiredSpaceMb = 105;
  std::map<std::u16string, std::int32_t> moduleValues;
  nlohmann::json appOptions;
  std::string httpExtraString;
  std::unique_ptr<std::thread> featuresReportThread;
  std::unique_ptr<std::thread> availableFeaturesThread;

  // One per worker thread: several threads may wait for the same worker, and a thread
  // object must be joined by one of them only. Separate, because the report thread
  // itself waits for the available-features thread.
  std::mutex upToDateThreadMutex;
  std::mutex featuresReportThreadMutex;
  std::mutex availableFeaturesThreadMutex;
};

// Tells the availability operations which thread computes them (it never waits for
// itself).
void NoteAvailableFeaturesThread(std::thread::id id);

// Display name of one ApplicationOption bit; "" for any other value.
std::string GetInstallOptionName(std::uint32_t option);
// "Main", "Edit", "OCR Advanced", "OCR Standard" for the modules in the set.
std::set<std::u16string> GetModuleDisplayNames(std::uint32_t modules);

}  // namespace ZundInstaller::Options
