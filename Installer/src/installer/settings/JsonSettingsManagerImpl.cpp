/*
 * Validates only the "installerSettings" member of a configuration against a validator text that a
 * callback supplies; by default the text comes from the running executable's resources. Both entry
 * points, from a parsed document or from a file, end in one template. It fetches and parses the
 * validator, copies the member into a fresh object and passes that object to the base Validate.
 * Once a loaded file has parsed, the validation step clears m_errors again, so the loading lines
 * remain only when loading fails.
 */
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/JsonNesting.h"
#include "Installer/src/installer/settings/PathText.h"
#include "Installer/src/installer/settings/ResourceReader.h"
#include "Installer/src/installer/settings/SettingsFiles.h"
#include "Installer/src/installer/settings/SettingsMessages.h"
#include "platform/include/kernel32.h"

namespace ZundInstaller {

namespace Messages = SettingsMessages;

// The lambda runs at each validation, so the resource is read again every time, not once at
// construction.
JsonSettingsManagerImpl::JsonSettingsManagerImpl()
    : JsonSettingsManagerImpl([] {
        return ReadResourceText(GetModuleHandleW(nullptr), SettingsValidatorResourceId, SettingsResourceType);
      }) {}

JsonSettingsManagerImpl::JsonSettingsManagerImpl(EmbeddedValidatorSource embeddedValidator)
    : m_embeddedValidator(std::move(embeddedValidator)) {}

JsonSettingsManagerImpl::~JsonSettingsManagerImpl() = default;

template <class Json>
bool JsonSettingsManagerImpl::ValidateInstallerPart(const Json& document) {
  m_errors.clear();
  std::string text;
  try {
    // An empty callable leaves the text empty. A callable that throws also ends as the
    // missing-validator line.
    if (m_embeddedValidator) text = m_embeddedValidator();
  } catch (const std::exception&) {
    text.clear();
  }
  if (text.empty()) {
    m_errors.push_back(std::string(Messages::ValidatorMissing));
    return false;
  }
  nlohmann::json validator;
  try {
    validator = nlohmann::json::parse(text);
    // A parse error and an exception from CheckJsonNesting both become the same ValidatorNotJson
    // line.
    CheckJsonNesting(validator);
  } catch (const std::exception&) {
    m_errors.push_back(std::string(Messages::ValidatorNotJson));
    return false;
  }
  try {
    CheckJsonNesting(document);
    nlohmann::json installerPart = nlohmann::json::object();
    // at throws when the member is absent, and that exception's text becomes the message. The
    // converting constructor turns an ordered_json member into the json type that Validate takes.
    installerPart["installerSettings"] = nlohmann::json(document.at("installerSettings"));
    return Validate(installerPart, validator);
  } catch (const std::exception& error) {
    m_errors.push_back(error.what());
    return false;
  }
}

bool JsonSettingsManagerImpl::ValidateInstallerSettings(const nlohmann::json& document) {
  return ValidateInstallerPart(document);
}

bool JsonSettingsManagerImpl::ValidateInstallerSettings(const nlohmann::ordered_json& document) {
  return ValidateInstallerPart(document);
}

bool JsonSettingsManagerImpl::LoadInstallerSettings(const std::u16string& path) {
  m_errors.clear();
  const std::string name = PathToUtf8(path);
  SettingsFiles::NoteIfMissing(name, m_errors);
  std::ifstream file;
  if (!SettingsFiles::Open(name, file)) {
    m_errors.push_back(Messages::Format(Messages::FileUnreadable, name));
    return false;
  }
  nlohmann::json document;
  try {
    document = SettingsFiles::ParseLeadingValue(file);
    CheckJsonNesting(document);
  } catch (const std::exception&) {
    m_errors.push_back(Messages::Format(Messages::FileNotJson, name));
    return false;
  }
  return ValidateInstallerSettings(document);
}

}  // namespace ZundInstaller
