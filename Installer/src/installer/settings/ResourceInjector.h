#pragma once

#include <string>
#include <string_view>

namespace ZundInstaller {

// Writes new download parameters (DOWNLOAD 10000) and a new settings document
// (settings 10005) into the executable at `path` (a Windows path), keeping its other
// resources. The bytes are stored as given, language neutral. True when both were
// written and committed; on any failure the file is left as it was and the failure is
// logged with the system's error code.
bool Inject(const std::u16string& path, std::string_view downloadText, std::string_view settingsText);

}  // namespace ZundInstaller
