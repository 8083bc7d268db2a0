/*
 * Stores the machine's process records in a SQLite file under root/kernel, in three tables: one
 * row per process id, module paths keyed by id and start time, and exit codes keyed by id and
 * start time. The Statement helper wraps prepare, bind, step and finalise, and turns any SQLite
 * failure into ProcessTableError. Reads join processes with exits, so a record carries its exit
 * code once one is stored. Running also asks Linux whether each process still exists. Add runs
 * inside one immediate transaction, while AddModule and RecordExit each write with a single
 * insert.
 */
#include "platform/kernel32/process_table.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/kernel32/linux_process.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

// How long, in milliseconds, a statement waits on a lock held by another process of the machine
// before SQLite gives up with a busy error.
constexpr int kBusyTimeoutMs = 10000;

// processes keeps one row per pid, so a later process that reuses an id replaces the old row.
// modules and exits carry start_time so that rows of the old process can be told apart.
// AUTOINCREMENT ids preserve the order in which modules were inserted.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS processes("
    "  pid INTEGER PRIMARY KEY, start_time INTEGER NOT NULL, parent_pid INTEGER NOT NULL,"
    "  session_id INTEGER NOT NULL, image_path TEXT NOT NULL, command_line TEXT NOT NULL,"
    "  is_64bit INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS modules("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL, start_time INTEGER NOT NULL,"
    "  path TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS exits("
    "  pid INTEGER NOT NULL, start_time INTEGER NOT NULL, exit_code INTEGER NOT NULL,"
    "  PRIMARY KEY(pid, start_time));";

// A prepared statement that finalises itself.
class Statement {
 public:
  // A length of -1 lets SQLite read sql up to its terminator. A failed prepare throws with the
  // connection's error message.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail();
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed when
  // this method returns.
  Statement& Bind(int index, std::u16string_view text) {
    const std::string utf8 = ToUtf8(text);
    sqlite3_bind_text(statement_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is available.
  bool Step() {
    // Any result other than a row or done throws; this includes a busy timeout and a constraint
    // failure.
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) Fail();
    return false;
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }
  bool IsNull(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  // A NULL column yields an empty string instead of failing.
  std::u16string Text(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr ? std::u16string() : ToUtf16(text);
  }

 private:
  [[noreturn]] void Fail() { throw ProcessTableError(std::string("process table: ") + sqlite3_errmsg(db_)); }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// The LEFT JOIN keeps processes that have no exit row; their exit_code column is NULL. Callers
// append their own WHERE clause.
constexpr const char* kSelectRecord =
    "SELECT p.pid, p.start_time, p.parent_pid, p.session_id, p.image_path, p.command_line, p.is_64bit,"
    "  e.exit_code FROM processes p LEFT JOIN exits e ON e.pid = p.pid AND e.start_time = p.start_time";

// Columns are read in the order kSelectRecord lists them, and modules are left empty here.
// start_time goes through SQLite as a signed 64-bit integer and is cast back. A NULL exit_code
// leaves the optional empty.
ProcessRecord ReadRecord(Statement& row) {
  ProcessRecord record;
  record.pid = static_cast<DWORD>(row.Int(0));
  record.start_time = static_cast<std::uint64_t>(row.Int(1));
  record.parent_pid = static_cast<DWORD>(row.Int(2));
  record.session_id = static_cast<DWORD>(row.Int(3));
  record.image_path = row.Text(4);
  record.command_line = row.Text(5);
  record.is_64bit = row.Int(6) != 0;
  if (!row.IsNull(7)) record.exit_code = static_cast<DWORD>(row.Int(7));
  return record;
}

}  // namespace

// The root must already exist, and only its kernel subfolder is created here. If creating that
// folder fails, the error shows up as a failed open.
ProcessTable::ProcessTable(const std::filesystem::path& root) {
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    throw ProcessTableError("process table: the machine root " + root.string() + " does not exist");
  }
  const auto folder = root / "kernel";
  std::filesystem::create_directory(folder, error);
  const auto file = folder / "processes.sqlite";
  // FULLMUTEX serialises use of the single connection across threads.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 may return a handle even on failure; that handle carries the message and
    // must still be closed. A null handle means SQLite could not allocate one.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw ProcessTableError("process table: cannot open " + file.string() + ": " + message);
  }
  // Once the connection is open, a failure during setup closes it before rethrowing, because the
  // destructor does not run when a constructor throws.
  try {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // WAL lets readers in other processes continue while one process writes.
    Execute("PRAGMA journal_mode=WAL");
    Execute(kSchema);
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

ProcessTable::~ProcessTable() { sqlite3_close(db_); }

// sqlite3_exec runs every statement in sql, which is how the multi-statement schema is applied.
// The error text is freed before the throw.
void ProcessTable::Execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw ProcessTableError("process table: " + text);
  }
}

// BEGIN IMMEDIATE takes the write lock up front, so no other writer can change the row between the
// check and the writes. Example: the stored row is pid 40, start 100. A record with start 100 and
// replace false changes nothing. A record with start 200 replaces the row and deletes the modules
// filed under start 100.
void ProcessTable::Add(const ProcessRecord& record, bool replace) {
  Execute("BEGIN IMMEDIATE");
  try {
    Statement existing(db_, "SELECT start_time FROM processes WHERE pid = ?");
    existing.Bind(1, record.pid);
    const bool same_process_recorded =
        existing.Step() && static_cast<std::uint64_t>(existing.Int(0)) == record.start_time;
    if (!same_process_recorded || replace) {
      Statement(db_, "DELETE FROM modules WHERE pid = ? AND start_time <> ?")
          .Bind(1, record.pid)
          .Bind(2, static_cast<std::int64_t>(record.start_time))
          .Step();
      Statement(db_,
                "INSERT OR REPLACE INTO processes(pid, start_time, parent_pid, session_id, image_path,"
                " command_line, is_64bit) VALUES(?, ?, ?, ?, ?, ?, ?)")
          .Bind(1, record.pid)
          .Bind(2, static_cast<std::int64_t>(record.start_time))
          .Bind(3, record.parent_pid)
          .Bind(4, record.session_id)
          .Bind(5, record.image_path)
          .Bind(6, record.command_line)
          .Bind(7, record.is_64bit ? 1 : 0)
          .Step();
      // Modules already stored under this pid and start time are kept. A module from the record is
      // inserted only if no stored path matches it ignoring case, so a replace extends the
      // existing list.
      const auto listed = Modules(record.pid, record.start_time);
      for (const auto& module : record.modules) {
        bool known = false;
        for (const auto& other : listed) known = known || EqualsIgnoreCase(other, module);
        if (known) continue;
        Statement(db_, "INSERT INTO modules(pid, start_time, path) VALUES(?, ?, ?)")
            .Bind(1, record.pid)
            .Bind(2, static_cast<std::int64_t>(record.start_time))
            .Bind(3, module)
            .Step();
      }
    }
    Execute("COMMIT");
  } catch (...) {
    // The rollback's own result is ignored so that the original exception is the one that
    // propagates.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Ordering by id returns modules in insertion order, so the image that was entered first stays
// first.
std::vector<std::u16string> ProcessTable::Modules(DWORD pid, std::uint64_t start_time) {
  std::vector<std::u16string> modules;
  Statement row(db_, "SELECT path FROM modules WHERE pid = ? AND start_time = ? ORDER BY id");
  row.Bind(1, pid).Bind(2, static_cast<std::int64_t>(start_time));
  while (row.Step()) modules.push_back(row.Text(0));
  return modules;
}

// pid is the primary key, so at most one row can match.
std::optional<ProcessRecord> ProcessTable::Find(DWORD pid) {
  Statement row(db_, (std::string(kSelectRecord) + " WHERE p.pid = ?").c_str());
  row.Bind(1, pid);
  if (!row.Step()) return std::nullopt;
  auto record = ReadRecord(row);
  record.modules = Modules(record.pid, record.start_time);
  return record;
}

// Rows that already have an exit recorded are filtered out in SQL. The remaining rows are checked
// with IsRunning. Module lists are read only after the scoped statement has been finalised.
std::vector<ProcessRecord> ProcessTable::Running() {
  std::vector<ProcessRecord> records;
  {
    Statement row(db_, (std::string(kSelectRecord) + " WHERE e.exit_code IS NULL ORDER BY p.pid").c_str());
    while (row.Step()) {
      auto record = ReadRecord(row);
      if (IsRunning(record)) records.push_back(std::move(record));
    }
  }
  for (auto& record : records) record.modules = Modules(record.pid, record.start_time);
  return records;
}

// Find supplies the start_time of the current record, so the module is filed under that process. A
// path that matches a listed module ignoring case is skipped.
void ProcessTable::AddModule(DWORD pid, std::u16string_view windows_path) {
  const auto record = Find(pid);
  if (!record) throw ProcessTableError("process table: no process " + std::to_string(pid));
  for (const auto& module : record->modules) {
    if (EqualsIgnoreCase(module, windows_path)) return;
  }
  Statement(db_, "INSERT INTO modules(pid, start_time, path) VALUES(?, ?, ?)")
      .Bind(1, pid)
      .Bind(2, static_cast<std::int64_t>(record->start_time))
      .Bind(3, windows_path)
      .Step();
}

// INSERT OR IGNORE keeps the first code stored for a pid and start time, and the read-back returns
// that stored code. Example: recording 0 and then 3 for the same process returns 0 both times.
DWORD ProcessTable::RecordExit(DWORD pid, std::uint64_t start_time, DWORD exit_code) {
  Statement(db_, "INSERT OR IGNORE INTO exits(pid, start_time, exit_code) VALUES(?, ?, ?)")
      .Bind(1, pid)
      .Bind(2, static_cast<std::int64_t>(start_time))
      .Bind(3, exit_code)
      .Step();
  Statement row(db_, "SELECT exit_code FROM exits WHERE pid = ? AND start_time = ?");
  row.Bind(1, pid).Bind(2, static_cast<std::int64_t>(start_time));
  // If no row can be read back, the code that was passed in is returned.
  return row.Step() ? static_cast<DWORD>(row.Int(0)) : exit_code;
}

// A recorded exit settles the answer without asking Linux. Otherwise IsLinuxProcessRunning is
// given both the pid and the start time.
bool IsRunning(const ProcessRecord& record) {
  return !record.exit_code && IsLinuxProcessRunning(static_cast<pid_t>(record.pid), record.start_time);
}

}  // namespace pv::platform
