#pragma once

// The daily update-check task "Installer updater" in the Windows Task Scheduler, kept in
// the folder \Helmsrode Tarnwick GmbH\PDF Parvantel 9: it starts the installer's permanent
// copy with "/check-updates". Each operation initialises COM as a single-threaded apartment
// for its own length, logs every failure and answers false; only a failure to initialise
// COM raises (a _com_error).

#include <string>

namespace Scheduler {

// Registers the task anew (enabled, starting now), creating its folders when missing.
bool AddTask();
// Deletes the task, then its folders as they become empty. True also when the company
// folder does not exist.
bool RemoveTask();
// Switches the task off (it never switches it on: AddTask does). False when its folders
// do not exist.
bool EnableTask();
// Stops a running instance of the task. False when its folders do not exist.
bool StopTask();

namespace Detail {

// The start boundary written for a registration at `seconds` since 1970 (UTC);
// "2010-01-01T00:00:00Z" when the moment cannot be formatted.
std::u16string StartBoundaryText(long long seconds);

}  // namespace Detail

}  // namespace Scheduler
