#pragma once

// The few system services the installer's folder functions take from Windows: special
// folders, the temporary folder, error texts and removal of folder trees. Paths are
// Windows paths (UTF-16).

#include <cstdint>
#include <filesystem>
#include <string>

namespace ZundInstaller {

// The folder of a CSIDL (26 roaming application data, 35 common application data, 38
// Program Files); "" when the system gives none.
std::u16string GetSpecialFolderPath(int csidl);

// The user's temporary folder as GetTempPathW gives it (with its trailing backslash); ""
// when the system gives none.
std::u16string GetTempPath();

// The setup program's fixed file name.
std::u16string GetInstallerFileName();

// The decimal code and, for a code other than 0, the system's English message instead.
std::string FormatSystemError(std::uint32_t code);

// The file behind a Windows path of the machine, for reading and writing it with streams;
// an empty path when the Windows path names no place on this machine.
std::filesystem::path FileSystemPath(const std::u16string& path);

// True when a file or folder exists at the path; a failed lookup counts as absent.
bool PathExists(const std::u16string& path);

// Creates the folder and every missing parent; raises std::runtime_error naming the
// folder and the Windows error when one cannot be made.
void CreateFolders(const std::u16string& path);

// Removes a file, or a folder with everything below it; raises std::runtime_error at the
// first entry that cannot be removed. A path that does not exist is no error.
void RemoveTree(const std::u16string& path);

// Removes a folder tree like RemoveTree, but never raises: a failure is logged.
void DeleteFolderEx(const std::u16string& path);

}  // namespace ZundInstaller
