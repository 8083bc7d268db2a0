#pragma once

// Removal of a folder tree with whatever Windows allows now. Every file or folder that
// cannot be removed yet is handed to a hidden batch script that keeps trying in the
// background, also after the installer has ended; what happened shows only on disk and
// in Warning lines of the log.

#include <string>

// Removes the folder and everything below it. Raises std::system_error only when a
// locked file's path cannot be written in the file-system code page.
void DeleteFolderEx(const std::u16string& folder);
