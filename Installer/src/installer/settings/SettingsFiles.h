#pragma once

#include <iosfwd>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Installer/src/installer/settings/SettingsValidator.h"

// File steps shared by the store's loading operations (paths are UTF-8).
namespace ZundInstaller::SettingsFiles {

// Appends the "does not exist" line when nothing exists at the path.
void NoteIfMissing(const std::string& path, MessageList& messages);

// False when the file cannot be opened.
bool Open(const std::string& path, std::ifstream& file);

// One JSON value from the start of the file's content; what follows it is ignored. A
// failure to read (a folder opens but cannot be read) or to parse raises an exception.
nlohmann::json ParseLeadingValue(std::ifstream& file);

}  // namespace ZundInstaller::SettingsFiles
