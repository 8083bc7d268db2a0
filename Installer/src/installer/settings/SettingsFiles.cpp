/*
 * File steps for the settings store: a note when a file is missing, a binary open, and a read of
 * one JSON value. Each takes a UTF-8 string turned into a filesystem path.
 */
#include "Installer/src/installer/settings/SettingsFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/SettingsMessages.h"

namespace ZundInstaller::SettingsFiles {

void NoteIfMissing(const std::string& path, MessageList& messages) {
  std::error_code error;
  // The error_code overload does not throw; when existence cannot be determined it returns false,
  // which also adds the missing line.
  if (!std::filesystem::exists(std::filesystem::path(path), error)) {
    messages.push_back(SettingsMessages::Format(SettingsMessages::FileMissing, path));
  }
}

bool Open(const std::string& path, std::ifstream& file) {
  file.open(std::filesystem::path(path), std::ios::binary);
  return file.is_open();
}

nlohmann::json ParseLeadingValue(std::ifstream& file) {
  nlohmann::json value;
  // operator>> reads one value and throws the library's parse error on bad input.
  file >> value;
  return value;
}

}  // namespace ZundInstaller::SettingsFiles
