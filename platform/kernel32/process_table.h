#pragma once

// The machine's process table: every process the layer started (and every process that
// uses the layer and recorded itself), with its Windows image path, command line,
// bitness, parent, session and loaded modules, and the exit code once it ended. It lives
// in the machine root (SQLite, shared by all processes of the machine); Toolhelp,
// OpenProcess and the WMI process queries answer from it alone.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/include/win_types.h"

struct sqlite3;

namespace pv::platform {

class ProcessTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ProcessRecord {
  DWORD pid = 0;
  std::uint64_t start_time = 0;  // Linux start time, tells a process from a later one with its id
  DWORD parent_pid = 0;
  DWORD session_id = 1;
  std::u16string image_path;     // Windows path
  std::u16string command_line;   // as given to CreateProcessW
  bool is_64bit = true;
  std::vector<std::u16string> modules;  // Windows paths, the image first
  std::optional<DWORD> exit_code;       // set once the process ended and its code is known
};

class ProcessTable {
 public:
  // Opens the table of the machine root `root`, creating it when needed. Throws
  // ProcessTableError when the root does not exist or the store cannot be opened.
  explicit ProcessTable(const std::filesystem::path& root);
  ~ProcessTable();
  ProcessTable(const ProcessTable&) = delete;
  ProcessTable& operator=(const ProcessTable&) = delete;

  // Records a process. With `replace` the record overwrites one of the same id (its
  // creator's word beats what the process recorded about itself); without it an
  // existing record of the same process stays.
  void Add(const ProcessRecord& record, bool replace);

  // The latest record of an id, ended or not.
  std::optional<ProcessRecord> Find(DWORD pid);

  // The processes that still run, by id.
  std::vector<ProcessRecord> Running();

  // Appends a module to the process's list (a module already listed is not repeated).
  void AddModule(DWORD pid, std::u16string_view windows_path);

  // Stores the exit code of a process unless one is stored already; returns the stored one.
  DWORD RecordExit(DWORD pid, std::uint64_t start_time, DWORD exit_code);

 private:
  void Execute(const char* sql);
  std::vector<std::u16string> Modules(DWORD pid, std::uint64_t start_time);

  sqlite3* db_ = nullptr;
};

// True while the recorded process runs: no exit is recorded and Linux still has it.
bool IsRunning(const ProcessRecord& record);

}  // namespace pv::platform
