/*
 * Walks Toolhelp process snapshots through a small owning class and picks entries by executable
 * name. Names are compared after folding A-Z to lower case, except in
 * GetProcessCommandLinesByName, which compares exactly. An optional folder becomes the pattern
 * "\folder\", searched case-sensitively in the process's image path, and a path that cannot be
 * read counts as a match. Matching processes are ended or probed for loaded modules, and command
 * lines come from the management service through WmiConnection and QueryWmiProperty. Failed module
 * snapshots are retried, with pauses for ERROR_PARTIAL_COPY.
 */
#include "Support/src/utilities-lib/process_lookup.h"

#include <string>
#include <utility>

#include <boost/format.hpp>

#include "Support/src/utilities-lib/wmi_connection.h"
#include "platform/include/kernel32.h"
#include "platform/include/psapi.h"
#include "platform/include/tlhelp32.h"
#include "platform/include/wbemcli.h"
#include "platform/include/winerror.h"

namespace {

// The same pause as in proc_util after each termination request.
constexpr DWORD kPauseAfterTerminationMs = 500;
// The pause after each ERROR_PARTIAL_COPY result, and below it the cap on attempts for errors
// other than ERROR_BAD_LENGTH.
constexpr DWORD kModuleSnapshotRetryMs = 200;
constexpr int kModuleSnapshotAttempts = 10;

// Only A-Z fold, as the C library's tolower does in the "C" locale.
std::u16string Lower(std::u16string text) {
  for (auto& c : text) {
    // Other letters are left as they are, so non-ASCII names match only with identical case.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// For example, u"Tools" gives u"\\Tools\\", which matches a whole path segment but is
// case-sensitive. The text passes through std::wstring unit by unit, which keeps it as it is where
// wchar_t holds 16 bits, as on Windows.
std::u16string FolderPattern(const char16_t* folder) {
  const std::wstring wide(folder, folder + std::char_traits<char16_t>::length(folder));
  const std::wstring pattern = (boost::wformat(L"\\%1%\\") % wide).str();
  return std::u16string(pattern.begin(), pattern.end());
}

// A process whose path cannot be read counts as inside the folder.
bool RunsFrom(DWORD processId, const std::u16string& pattern) {
  // This includes processes that OpenProcess refuses, so a folder filter never excludes them.
  const std::u16string path = GetProcessImagePath(processId);
  return path.empty() || path.find(pattern) != std::u16string::npos;
}

// A process snapshot walked entry by entry, closed when the walk ends.
class ProcessSnapshot {
 public:
  // The first entry is read at once. valid_ is false when the snapshot cannot be taken or holds no
  // entry.
  ProcessSnapshot() : snapshot_(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {
    entry_.dwSize = sizeof entry_;
    // dwSize must be set before Process32FirstW fills the entry.
    valid_ = snapshot_ != INVALID_HANDLE_VALUE && Process32FirstW(snapshot_, &entry_);
  }
  ~ProcessSnapshot() {
    if (snapshot_ != INVALID_HANDLE_VALUE) CloseHandle(snapshot_);
  }
  // The class cannot be copied, so the handle is closed exactly once.
  ProcessSnapshot(const ProcessSnapshot&) = delete;
  ProcessSnapshot& operator=(const ProcessSnapshot&) = delete;

  bool Valid() const { return valid_; }
  // Calls `visit(name, id)` for each entry with a name until it returns true; true then.
  template <typename Visit>
  bool Walk(Visit visit) {
    if (!valid_) return false;
    // A do/while, because the constructor already loaded the first entry. Entries advance and are
    // never rewound, so each snapshot serves one walk.
    do {
      const std::u16string name(entry_.szExeFile);
      // Entries with an empty name are skipped and never reach the visitor.
      if (!name.empty() && visit(name, entry_.th32ProcessID)) return true;
    } while (Process32NextW(snapshot_, &entry_));
    return false;
  }

 private:
  HANDLE snapshot_;
  PROCESSENTRY32W entry_{};
  bool valid_ = false;
};

}  // namespace

// In kill mode the visitor always returns false, so every entry is visited, and the result is true
// whatever happened.
bool FindOrKillProcessByName(const char16_t* exeName, bool findOnly, const char16_t* folder) {
  ProcessSnapshot snapshot;
  if (!snapshot.Valid()) return false;
  // A null name becomes "", which never matches because entries with empty names are skipped.
  const std::u16string wanted = Lower(exeName ? exeName : u"");
  const std::u16string pattern = folder ? FolderPattern(folder) : std::u16string();
  const bool found = snapshot.Walk([&](const std::u16string& name, DWORD id) {
    if (Lower(name) != wanted) return false;
    if (folder && !RunsFrom(id, pattern)) return false;
    if (findOnly) return true;
    // The termination result is not checked.
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
      TerminateProcess(process, 0);
      Sleep(kPauseAfterTerminationMs);
      CloseHandle(process);
    } else {
      Sleep(kPauseAfterTerminationMs);
    }
    return false;
  });
  return findOnly ? found : true;
}

// Without a folder a name match is enough. With one, either the image path or the loaded modules
// decide.
bool FindProcessWithModules(const char16_t* exeName, const std::vector<std::u16string>& moduleNames,
                            const char16_t* folder, bool checkModules) {
  ProcessSnapshot snapshot;
  if (!snapshot.Valid()) return false;
  const std::u16string wanted = Lower(exeName ? exeName : u"");
  const std::u16string pattern = folder ? FolderPattern(folder) : std::u16string();
  return snapshot.Walk([&](const std::u16string& name, DWORD id) {
    if (Lower(name) != wanted) return false;
    if (!folder) return true;
    if (!checkModules) return RunsFrom(id, pattern);
    // Starts at 0 because IsModuleLoadedInProcess writes it only for ERROR_PARTIAL_COPY.
    DWORD error = 0;
    return IsModuleLoadedInProcess(id, moduleNames, pattern, &error) || error == ERROR_PARTIAL_COPY;
  });
}

bool IsModuleLoadedInProcess(DWORD processId, const std::vector<std::u16string>& moduleNames,
                             const std::u16string& pattern, DWORD* error) {
  HANDLE snapshot = INVALID_HANDLE_VALUE;
  DWORD lastError = 0;
  // ERROR_BAD_LENGTH is retried with no attempt limit, and other errors stop after 10 attempts.
  // Each ERROR_PARTIAL_COPY attempt sleeps 200 ms, so that case ends after about 2 seconds.
  for (int attempt = 1;; ++attempt) {
    snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    lastError = GetLastError();
    // The pause also comes on the attempt that then succeeds or ends the loop.
    if (lastError == ERROR_PARTIAL_COPY) Sleep(kModuleSnapshotRetryMs);
    if (snapshot != INVALID_HANDLE_VALUE) break;
    if (lastError != ERROR_BAD_LENGTH && attempt >= kModuleSnapshotAttempts) break;
  }
  if (snapshot == INVALID_HANDLE_VALUE) {
    // `error` is written only for ERROR_PARTIAL_COPY; other failures leave the caller's value.
    if (lastError == ERROR_PARTIAL_COPY && error != nullptr) *error = ERROR_PARTIAL_COPY;
    return false;
  }
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool loaded = false;
  if (Module32FirstW(snapshot, &entry)) {
    do {
      for (const auto& wanted : moduleNames) {
        // Module base names are compared exactly, case included; the pattern is searched in the
        // module's full path.
        if (wanted == entry.szModule &&
            (pattern.empty() || std::u16string(entry.szExePath).find(pattern) != std::u16string::npos)) {
          loaded = true;
          break;
        }
      }
    } while (!loaded && Module32NextW(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return loaded;
}

// An invalid snapshot makes Walk return false at once, so the set is then empty.
std::set<DWORD> GetProcessIdsByName(const char16_t* exeName) {
  std::set<DWORD> ids;
  if (exeName == nullptr || *exeName == u'\0') return ids;
  const std::u16string wanted = Lower(exeName);
  ProcessSnapshot snapshot;
  snapshot.Walk([&](const std::u16string& name, DWORD id) {
    if (Lower(name) == wanted) ids.insert(id);
    return false;
  });
  return ids;
}

void GetProcessCommandLinesByName(const char16_t* exeName, std::map<DWORD, std::u16string>& commandLines,
                                  const char16_t* folder) {
  ProcessSnapshot snapshot;
  if (!snapshot.Valid()) return;
  // An exact comparison, case included, unlike the other lookups.
  const std::u16string wanted = exeName ? exeName : u"";
  const std::u16string pattern = folder ? FolderPattern(folder) : std::u16string();
  snapshot.Walk([&](const std::u16string& name, DWORD id) {
    if (name != wanted) return false;
    if (!pattern.empty() && !RunsFrom(id, pattern)) return false;
    // This overwrites any earlier entry for the id. Each matching process opens its own
    // management-service connection.
    commandLines[id] = GetProcessCommandLine(id);
    return false;
  });
}

// Returns empty when the connection fails. The process id goes into the query as quoted text.
std::u16string GetProcessCommandLine(DWORD processId) {
  WmiConnection connection;
  if (!connection.connected) return {};
  connection.services()->AddRef();
  VARIANT value = QueryWmiProperty(
      connection.services(),
      "SELECT CommandLine FROM Win32_Process WHERE ProcessId = '" + std::to_string(processId) + "'", u"CommandLine");
  std::u16string text = WmiText(value);
  // VariantClear frees what the VARIANT holds, such as a BSTR, after WmiText has built the
  // returned string.
  VariantClear(&value);
  return text;
}

std::u16string GetProcessImagePath(DWORD processId) {
  // Opening needs query and read rights; a process that refuses them gives an empty path.
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process == nullptr) return {};
  char16_t buffer[MAX_PATH] = {};
  // A null module handle asks for the main executable. On failure the length is 0 and the text is
  // empty, and longer paths are cut at MAX_PATH.
  const DWORD length = K32GetModuleFileNameExW(process, nullptr, buffer, MAX_PATH);
  CloseHandle(process);
  return std::u16string(buffer, length);
}
