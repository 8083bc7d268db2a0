#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Installer/src/installer/settings/JsonSettingsManager.h"

namespace ZundInstaller {

// Gives the text of the installer's embedded validator (the "settings" resource 10007 of
// the running executable); empty when there is none.
using EmbeddedValidatorSource = std::function<std::string()>;

// The store with the installer's own validator: checks "installerSettings" of an
// application configuration against the embedded validator.
class JsonSettingsManagerImpl : public JsonSettingsManager {
 public:
  // Validates against the validator embedded in the running executable (settings 10007).
  JsonSettingsManagerImpl();
  explicit JsonSettingsManagerImpl(EmbeddedValidatorSource embeddedValidator);
  ~JsonSettingsManagerImpl() override;

  // Clears m_errors and validates a document holding only the given document's
  // "installerSettings". A missing or unparsable validator, or a document without
  // "installerSettings", is a message and false.
  virtual bool ValidateInstallerSettings(const nlohmann::json& document);
  virtual bool ValidateInstallerSettings(const nlohmann::ordered_json& document);

  // Clears m_errors, reads and parses the file, then ValidateInstallerSettings.
  virtual bool LoadInstallerSettings(const std::u16string& path);

 private:
  template <class Json>
  bool ValidateInstallerPart(const Json& document);

  EmbeddedValidatorSource m_embeddedValidator;
};

}  // namespace ZundInstaller
