#pragma once

// The file services the installer's folder functions build on: the file behind a Windows
// path, existence, creating folder paths and removing trees. Paths are Windows paths
// (UTF-16).

#include <filesystem>
#include <string>

namespace ZundInstaller {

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

}  // namespace ZundInstaller
