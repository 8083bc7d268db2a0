#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Installer/src/installer/settings/SettingsValidator.h"

// File steps shared by the store's loading operations (paths are UTF-8).
namespace ZundInstaller::SettingsFiles {

// Appends the "does not exist" line when nothing exists at the path.
void NoteIfMissing(const std::string& path, MessageList& messages);

// False when the file cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& text);

// One JSON value from the start of the text; what follows it is ignored.
nlohmann::json ParseLeadingValue(const std::string& text);

}  // namespace ZundInstaller::SettingsFiles
