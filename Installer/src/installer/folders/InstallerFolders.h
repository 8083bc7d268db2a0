#pragma once

// The setup program's own folders: a data root under the machine-wide application data
// folder, "Installation" below it for the kept copy of the setup program and its
// documents, "logs" below that, and a work folder in the user's temporary folder. Each
// folder function computes its path once per process (creating the folder when it is
// missing) and returns the same path afterwards, even when the creation failed.

#include <string>

struct zip;

namespace ZundInstaller {

// <common application data>\PDF Parvantel 9, or C:\PDF Parvantel 9 when the system has
// no such folder. Never throws: a creation failure is logged once as a warning.
const std::u16string& GetInstallerRootDir();
// GetInstallerRootDir()\Installation.
const std::u16string& GetCommonFilesDir();
// GetCommonFilesDir()\logs.
const std::u16string& GetLogDir();
// <user's temporary folder>\PDF_Parvantel_9_Installer; never created here.
const std::u16string& GetInstallerTempDir();

// GetCommonFilesDir()\PDF_Parvantel_9_Installer.exe; "" when that folder is unknown.
std::u16string GetInstallerCopyPath();

// The running executable's Windows path. Raises std::runtime_error with the Windows error
// (code and text) when the system cannot give it whole.
std::u16string GetExecutablePath();

// Removes a file or a folder tree when something exists at the path; a failed removal is
// retried once by the forced removal. Never throws from the first attempt.
void RemoveIfPresent(const std::u16string& path);

// A new, empty zip archive at the path (an existing file there is replaced when the
// archive is written); null when it cannot be opened. The caller closes it with libzip.
zip* CreateZipArchive(const std::u16string& path);

// A product of the main module is installed, 64-bit or 32-bit (both are tried on every
// Windows, the 64-bit one first).
bool IsMainModuleInstalled();

}  // namespace ZundInstaller
