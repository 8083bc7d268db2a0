#pragma once

// Finding the machine's processes by executable name, optionally only those started from a
// product folder or holding given modules from it, and terminating them. Failures show in
// the results only: nothing here logs or raises for a Windows failure.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/include/win_types.h"

// Find only: true once a process has the name (names compared in lower case) and, with a
// `folder`, runs from it. Kill mode: terminates every such process and returns true.
bool FindOrKillProcessByName(const char16_t* exeName, bool findOnly, const char16_t* folder);

// True once a process has the name and, with a `folder`, holds one of `moduleNames` from
// it (`checkModules`) or runs from it. A module list that cannot be read counts as holding.
bool FindProcessWithModules(const char16_t* exeName, const std::vector<std::u16string>& moduleNames,
                            const char16_t* folder, bool checkModules);

// True when the process has loaded a module of one of the names whose path contains
// `pattern` (any path when it is empty). A module list that stays unreadable with
// ERROR_PARTIAL_COPY gives false and 299 in `error`.
bool IsModuleLoadedInProcess(DWORD processId, const std::vector<std::u16string>& moduleNames,
                             const std::u16string& pattern, DWORD* error);

// The ids of the processes with the name (compared in lower case); empty for no name.
std::set<DWORD> GetProcessIdsByName(const char16_t* exeName);

// Sets commandLines[id] for every process of exactly that name (and, with a folder,
// running from it); other entries stay.
void GetProcessCommandLinesByName(const char16_t* exeName, std::map<DWORD, std::u16string>& commandLines,
                                  const char16_t* folder);

// The process's command line as the system's management service reports it; empty when it
// cannot be had.
std::u16string GetProcessCommandLine(DWORD processId);

// The full path of the process's main module; empty when it cannot be read.
std::u16string GetProcessImagePath(DWORD processId);
