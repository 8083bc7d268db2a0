#pragma once

// The calling process as the emulated machine sees it.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/include/win_types.h"
#include "platform/kernel32/process_table.h"

namespace pv::platform {

// How CreateProcessW hands the exact Windows command line to its child: the text (UTF-8)
// and the creator's Linux process id, so that a grandchild started by other means does
// not take its grandparent's line. The child takes both out of its environment at start.
inline constexpr const char* kCommandLineVariable = "PV_WINDOWS_COMMAND_LINE";
inline constexpr const char* kCreatorVariable = "PV_WINDOWS_CREATOR_PID";

// The process's Windows command line (GetCommandLineW).
const std::u16string& CurrentCommandLine();

// True when this process was started by CreateProcessW (its creator records it).
bool StartedByCreateProcess();

// This process's record in the machine root's table. A program started from Linux
// records itself on first use (image path, command line, the profile's bitness for
// the setup program, session 1); a process started by CreateProcessW waits a moment for
// its creator's record. Nullopt when there is no usable machine root or no record came.
std::optional<ProcessRecord> CurrentProcessRecord();

// Whether this process counts as 64-bit: its record says so, else the profile (a 32-bit
// setup program on a 64-bit Windows by default). False when there is no profile.
bool CurrentProcessIs64Bit();

// Makes the exit code this process passes to exit() reach the table of `root`, so that
// others read the full 32-bit code (Linux keeps only 8 bits of it).
void RecordExitCodeAtExit(const std::filesystem::path& root);

}  // namespace pv::platform
