#pragma once

// Starting and stopping other programs, the folders the installer works with, disk space
// as short numbers, and names for forced-removal scripts. Failures are logged (tag `util`)
// and shown by a neutral result; nothing here raises for them.

#include <cstdint>
#include <string>

#include "platform/include/win_types.h"

// Size units of the disk-space texts, in and out: 0 chooses one by size.
enum SizeUnit : DWORD { SizeAuto = 0, SizeBytes = 1, SizeKilobytes = 2, SizeMegabytes = 3, SizeGigabytes = 4, SizeTerabytes = 5 };

// Starts the command line (program found by the usual command-line rules) and waits up to
// `waitMs` for it; `exitCode`, when given, then receives its exit code (259 while it still
// runs). The result is the system's answer to the start request.
bool CreateProcessWait(std::u16string commandLine, DWORD creationFlags, bool inheritHandles, DWORD waitMs,
                       DWORD* exitCode);

// Starts the command line and lets it run on its own.
bool CreateProcessNoWait(std::u16string commandLine, DWORD creationFlags, bool inheritHandles);

// Starts "explorer.exe" unless one runs, outside the WOW64 file-system redirection.
void StartExplorerIfNotRunning();

// Terminates the process with the id; true when such a process was found.
bool KillProcessById(DWORD processId);

// The folder of a CSIDL, or "".
std::u16string GetSpecialFolderPath(int csidl);

// The user's temporary folder with its trailing backslash, or "".
std::u16string GetTempDirectory();

// The installer's own executable; raises WinCommon::Exception when it cannot be read.
std::u16string GetCurrentModulePath();

// The free (whole disk, not only the caller's share) or total size of the disk holding
// `path`, in decimal in the unit `unit` names or, for 0, chooses; "" on failure, and for
// a disk without a free byte, with `unit` left as it was.
std::u16string GetDiskFreeSpaceText(const std::u16string& path, DWORD& unit);
std::u16string GetDiskTotalSpaceText(const std::u16string& path, DWORD& unit);

// `bytes` in the unit, rounded to the nearest (halves up); unit 0 takes the largest unit
// whose result is not 0 and stores it. 0 for an unknown unit.
std::uint64_t ConvertBytesToUnit(std::uint64_t bytes, DWORD& unit);

// A new script path in the temporary folder: "<tag>_<sequence>_<hash of target>.bat".
std::u16string GetForceRemoveScriptPath(const std::string& tag, const std::u16string& target);
