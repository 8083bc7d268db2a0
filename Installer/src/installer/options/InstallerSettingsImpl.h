#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/options/IInstallerSettings.h"
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"

namespace ZundInstaller {

class CommandLine;

class InstallerSettingsImpl : public IInstallerSettings {
 public:
  // The process's object, loaded on the first call from the process command line.
  static IInstallerSettings& Instance();

  // Loads the settings at once: the embedded document, verified and validated, merged
  // with a stored app-config.json.
  explicit InstallerSettingsImpl(const CommandLine& commandLine);
  ~InstallerSettingsImpl() override;

  bool IsValid() override;
  std::u16string GetConfigId() override;
  std::u16string GetProductName() override;
  bool IsBusinessModelB2B() override;
  bool IsTerminalServer() override;
  std::uint32_t GetApplicationOptions() override;
  std::uint32_t GetModules() override;
  PropertyMap GetMsiProperties() override;
  ModuleFeatures GetModuleFeatures() override;
  void ApplyOptionSwitches(std::uint32_t& options, ModuleProperties& properties) override;
  void ApplyDriveSwitches(ModuleProperties& properties) override;
  void ApplyIntegrationSwitches(ModuleFeatures& features) override;
  void SetIntegrationProperties(PropertyMap& properties, std::uint32_t features) override;
  bool IsInstallViewCancelHidden() override;
  const std::vector<std::string>* GetSettingsErrors() override;
  std::uint32_t GetShowFlags() override;
  bool IsUpdateOnStartUp() override;
  std::uint32_t GetSourcePriorityForMSIs() override;
  void SaveAppConfig(bool forceDownloadParams) override;
  std::u16string GetOrGenerateInstallationID() override;
  void SaveDriveSettings(const std::u16string& moduleId) override;
  void SetConfigChanged(bool changed) override;
  bool IsConfigChanged() override;
  void RestartServices() override;
  void SaveAppConfigOnUpdate(bool forceDownloadParams) override;

  // The document after loading and merging; null until loaded.
  const nlohmann::ordered_json& Document() const { return settings_; }

 private:
  void Load();
  bool LoadJsonSettings();
  void PatchExistentSettings();

  const CommandLine& commandLine_;
  std::atomic<bool> loaded_{false};
  std::atomic<bool> businessModelB2B_{false};
  std::atomic<bool> terminalServer_{false};
  nlohmann::ordered_json settings_;
  // A generated installation identifier is random: kept so that every caller of this
  // run (links, statistics, the saved app config) gets the same one.
  std::mutex generatedIdLock_;
  std::u16string generatedId_;
  std::atomic<bool> valid_{false};
  std::u16string productName_;
  JsonSettingsManagerImpl manager_;
  std::uint32_t showFlags_ = 0;
  std::uint32_t sourcePriority_ = 0;
  std::optional<bool> browsersAddOns_;
  std::optional<bool> officeAddIns_;
  std::optional<bool> explorerPreview_;
  std::atomic<bool> configChanged_{false};
};

// Where app-config.json lies: the installer's common files folder.
std::u16string GetAppConfigPath();

// Writes one document as app-config.json (tab-indented UTF-8). A file that cannot be
// opened is skipped without a message.
void WriteAppConfig(const nlohmann::ordered_json& document);

}  // namespace ZundInstaller
