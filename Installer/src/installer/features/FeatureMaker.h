#pragma once

// What gives the installed application its place on the machine beyond its packages:
// the desktop and Quick Launch shortcuts, the removal of its file-type registration, its
// estimated size in Programs and Features, its start after an install, the stop of its
// companion service, and the post-install choices of the options.

#include <cstdint>
#include <string>

#include "platform/include/win_types.h"

namespace ZundInstaller {

// "parvantel.exe"
std::u16string GetApplicationExeName();
// "Software\Microsoft\Windows\CurrentVersion\Uninstall\PDF Parvantel 9" (HKEY_LOCAL_MACHINE).
std::u16string GetUninstallRegistryKey();

// Writes a link at `linkPath` to `targetPath` (made absolute) with `arguments` (null: none)
// and an empty description. 0 or the failing HRESULT; 2 when the target does not exist.
// Paths of 260 characters or more are refused (E_INVALIDARG for the link, E_FAIL for the
// target) rather than cut.
HRESULT CreateShellLink(const std::u16string& targetPath, const std::u16string& linkPath, const char16_t* arguments);

// The all-users desktop link and the user's Quick Launch link to the application, each
// recorded as the user's choice in the installation key even when the link could not be
// written.
void CreateDesktopShortcut();
void CreateQuickLaunchShortcut();
// Re-creates the links whose choice is recorded, pointing at the current install folder.
void CreateShortcuts();
void RemoveDesktopShortcut();
void RemoveQuickLaunchShortCut();

// Removes the application's ProgID registration (its shell verbs and the key).
void UnSetApplicationAsDefault();

// Starts the installed application as the desktop user, falling back to the shell's
// "open", and reports the start to the statistics.
void RunApplication();

// Applies the post-install choices once per process: shortcuts, the application's start
// and the thank-you page.
void ExecDefaultSettings();

// "EstimatedSize" in the uninstall key: the required space in kilobytes (REG_QWORD).
void SetEstimatedSizeOfApp();

// Stops the application's companion service when it runs; never fails.
void StopCreatorService();

}  // namespace ZundInstaller
