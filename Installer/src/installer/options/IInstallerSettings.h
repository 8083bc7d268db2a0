#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Installer/src/installer/options/OptionTypes.h"

namespace ZundInstaller {

// The installer's view of the application settings: the signed settings document the
// executable carries, merged with the app-config.json an earlier installation left.
class IInstallerSettings {
 public:
  virtual bool IsValid() = 0;
  virtual std::u16string GetConfigId() = 0;
  virtual std::u16string GetProductName() = 0;
  virtual bool IsBusinessModelB2B() = 0;
  virtual bool IsTerminalServer() = 0;
  virtual std::uint32_t GetApplicationOptions() = 0;
  virtual std::uint32_t GetModules() = 0;
  virtual PropertyMap GetMsiProperties() = 0;
  virtual ModuleFeatures GetModuleFeatures() = 0;
  // The module property map is accepted and not used.
  virtual void ApplyOptionSwitches(std::uint32_t& options, ModuleProperties& properties) = 0;
  virtual void ApplyDriveSwitches(ModuleProperties& properties) = 0;
  virtual void ApplyIntegrationSwitches(ModuleFeatures& features) = 0;
  virtual void SetIntegrationProperties(PropertyMap& properties, std::uint32_t features) = 0;
  virtual bool IsInstallViewCancelHidden() = 0;
  virtual const std::vector<std::string>* GetSettingsErrors() = 0;
  virtual std::uint32_t GetShowFlags() = 0;
  virtual bool IsUpdateOnStartUp() = 0;
  virtual std::uint32_t GetSourcePriorityForMSIs() = 0;
  virtual void SaveAppConfig(bool forceDownloadParams) = 0;
  virtual std::u16string GetOrGenerateInstallationID() = 0;
  virtual void SaveDriveSettings(const std::u16string& moduleId) = 0;
  virtual void SetConfigChanged(bool changed) = 0;
  virtual bool IsConfigChanged() = 0;
  virtual void RestartServices() = 0;
  virtual void SaveAppConfigOnUpdate(bool forceDownloadParams) = 0;
  virtual ~IInstallerSettings() = default;
};

}  // namespace ZundInstaller
