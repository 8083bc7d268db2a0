#include "Installer/src/installer/settings/SettingsFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/SettingsMessages.h"

namespace ZundInstaller::SettingsFiles {

void NoteIfMissing(const std::string& path, MessageList& messages) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::path(path), error)) {
    messages.push_back(SettingsMessages::Format(SettingsMessages::FileMissing, path));
  }
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file.is_open()) return false;
  // A folder opens but reads as nothing, which then fails as JSON.
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

nlohmann::json ParseLeadingValue(const std::string& text) {
  std::istringstream stream(text);
  nlohmann::json value;
  stream >> value;
  return value;
}

}  // namespace ZundInstaller::SettingsFiles
