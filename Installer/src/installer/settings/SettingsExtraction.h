#pragma once

#include <functional>
#include <string>

namespace ZundInstaller {

// Opens a written file in the user's associated application (the shell's "open" verb).
using FileOpener = std::function<void(const std::u16string& path)>;

// The shell's "open" of a file (no owner window, no parameters, shown normally); the
// result is not looked at, as nothing follows from it.
void OpenWithShell(const std::u16string& path);

// Writes the settings document embedded in the running executable (settings 10005) as
// "app-config.json" beside the executable, re-printed with tabs, and opens it. The two
// signatures and the schema are checked only to report: the file is written whatever
// they say. Every outcome is a log line; nothing is raised.
void ExtractJsonSettings(const FileOpener& open = OpenWithShell);

}  // namespace ZundInstaller
