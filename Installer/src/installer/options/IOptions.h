/*
 * Declares the installer's single store of run choices, reached through Instance, plus two forward
 * declarations that keep the HTTP and proxy headers out of every includer. Callers write choices
 * through the setters during the wizard, and the install steps read them back. Two of the methods
 * have bodies shown elsewhere in this document. GetMsiProperties turns the stored module
 * properties and chosen features into one package's MSI properties. GetHttpSettings hands the
 * proxy and the extra HTTP string to the network client. IsInitialized reports whether the store
 * is usable, which holds from the end of filling until Cleanup.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Installer/src/installer/catalogue/version.h"
#include "Installer/src/installer/options/OptionTypes.h"

namespace http {
// Only pointers to it cross this interface, so a declaration is enough here.
class Settings;
}

namespace ZundInstaller::Options {

// The HTTP settings read its user and password members, and a null pointer means no proxy
// credentials.
struct ProxyInfo;

// The installer's one store of what this run does: chosen modules with their options,
// MSI properties and features, the install folder, the proxy, the run's extra mode and
// the results of checks several flows need.
class IOptions {
 public:
  // After this, IsInitialized reports false.
  virtual void Cleanup() = 0;
  virtual std::u16string GetInstallFolder() = 0;
  virtual void SetInstallFolder(const std::u16string& path) = 0;
  virtual void SetProxyInfo(std::shared_ptr<ProxyInfo> proxy) = 0;
  // May return null; the HTTP settings then give empty credentials.
  virtual std::shared_ptr<ProxyInfo> GetProxyInfo() = 0;
  virtual void SaveProxy() = 0;
  virtual void SetUpdateInstalledModules(bool update) = 0;
  virtual bool GetUpdateInstalledModules() = 0;
  virtual void SetAppWasRunning(bool running) = 0;
  virtual bool GetAppWasRunning() = 0;
  virtual void SetRunAppMode(bool run) = 0;
  // An empty optional means no run mode has been set, which is distinct from false.
  virtual std::optional<bool> GetRunAppMode() = 0;
  virtual void SetExtraMode(ExtraMode_t mode) = 0;
  virtual ExtraMode_t GetExtraMode() = 0;
  virtual void SetModules(std::uint32_t modules) = 0;
  virtual std::uint32_t GetModules() = 0;
  virtual void ClearModules() = 0;
  virtual std::uint32_t GetInstalledModules() = 0;
  virtual std::uint32_t GetPreinstalledModules() = 0;
  virtual std::uint32_t GetOutOfDateModules(std::uint32_t mask, bool showErrorPopup, bool useLocalPackages,
                                            Version* newestVersion, bool force) = 0;
  // Starts from the common properties and adds the module's own. Only the main module also gets an
  // ADDLOCAL feature list, and that list depends on the chosen, available and packaged features.
  virtual PropertyMap GetMsiProperties(const std::u16string& moduleId, const std::u16string& packagePath) = 0;
  // GetMsiProperties adds SET_AS_DEFAULT_APPLICATION only when this is true.
  virtual bool IsMainModuleUpToDate() = 0;
  virtual void StartMainModuleUpToDateCheck() = 0;
  virtual void SetModuleValue(const std::u16string& moduleId, std::int32_t value) = 0;
  virtual std::int32_t SumModuleValues(std::uint32_t modules) = 0;
  virtual std::int32_t GetModuleValue(const std::u16string& moduleId) = 0;
  virtual void SetRequiredSpaceMb(std::int32_t megabytes) = 0;
  virtual std::int32_t GetRequiredSpaceMb() = 0;
  virtual void SetStringValue(const std::u16string& name, const std::u16string& value) = 0;
  virtual std::u16string GetStringValue(const std::u16string& name) = 0;
  virtual void EraseStringValue(const std::u16string& name) = 0;
  virtual void ClearStringValues() = 0;
  virtual std::size_t GetStringValueCount() = 0;
  // GetMsiProperties reads the chosen main-module features from the module feature map, not
  // through this getter.
  virtual std::uint32_t GetMainModuleFeatures() = 0;
  // For the main module, GetMsiProperties waits for any running features-report thread before it
  // calls this and the create-module variant.
  virtual std::uint32_t GetAvailableFeaturesOfMainModule() = 0;
  virtual void SetMainModuleFeatures(std::uint32_t features) = 0;
  virtual std::uint32_t GetAvailableFeaturesOfCreateModule() = 0;
  virtual std::uint32_t GetModuleFlag(const std::u16string& name) = 0;
  virtual std::uint32_t ParseModules(const std::string& text) = 0;
  virtual std::string FindParentModule(const std::string& feature) = 0;
  virtual Version GetInstalledAppVersion() = 0;
  virtual bool IsPackageNotOlderThanInstalledApp(const std::u16string& packagePath) = 0;
  virtual bool HasAdditionalModules() = 0;
  virtual std::uint32_t GetInstallOptions() = 0;
  virtual void SetInstallOptions(std::uint32_t options) = 0;
  virtual std::u16string GetInstallLogMode() = 0;
  virtual ModuleProperties GetModuleProperties() = 0;
  virtual void SetModuleProperties(ModuleProperties&& properties) = 0;
  virtual ModuleFeatures GetModuleFeatures() = 0;
  virtual void SetModuleFeatures(const ModuleFeatures& features) = 0;
  virtual std::u16string GetChosenFeaturesText() = 0;
  virtual void StartChosenFeaturesReport() = 0;
  // The HTTP settings pass this text on. Peer and host checks stay on only when it is not empty
  // and peer verification is enabled.
  virtual std::string GetHttpExtraString() = 0;
  virtual std::u16string GetModuleVersion() = 0;
  virtual void SetModuleVersion(const std::u16string& version) = 0;
  virtual void RemovePreviousVersionFromAppSettings() = 0;
  // Each call makes a new settings object holding a raw pointer to these options, so the options
  // must outlive every client built from it.
  virtual std::shared_ptr<http::Settings> GetHttpSettings() = 0;
  virtual ~IOptions() = default;
};

// The process's options, made and filled on the first call.
IOptions& Instance();

// True from the end of the options' filling until Cleanup.
bool IsInitialized();

}  // namespace ZundInstaller::Options
