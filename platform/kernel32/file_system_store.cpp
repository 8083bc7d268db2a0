/*
 * Keeps one SQLite connection per process to the machine's shared store and runs each caller's
 * work inside a single write transaction on it. WithFileSystemStore takes the connection's mutex
 * and reopens the connection when the root's database file differs or its inode changed. It then
 * wraps the work in BEGIN IMMEDIATE and COMMIT, rolling back on any exception. Opening creates the
 * file if needed, sets WAL journaling, a busy timeout and the schema, and records the file's
 * inode. StoreStatement wraps one prepared statement on that connection and turns SQLite errors
 * into std::runtime_error.
 */
#include "platform/kernel32/file_system_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>
#include <stdexcept>

namespace pv::platform {
namespace {

constexpr const char* kStoreFile = "file-system.db";
// How long, in milliseconds, a statement waits on another process's lock before SQLite reports
// busy: ten seconds, so processes of the machine queue up rather than fail at once.
constexpr int kBusyTimeoutMs = 10000;

// Run on every open: the IF NOT EXISTS clauses let any process open a store that another process
// already created. open_files is indexed by (device, inode) so lookups by file identity need not
// scan the table, and target may be NULL in pending_file_operations.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS open_files (
  id INTEGER PRIMARY KEY,
  device INTEGER NOT NULL,
  inode INTEGER NOT NULL,
  pid INTEGER NOT NULL,
  start_time INTEGER NOT NULL,
  access INTEGER NOT NULL,
  share INTEGER NOT NULL,
  image INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS open_files_by_file ON open_files (device, inode);
CREATE TABLE IF NOT EXISTS pending_file_operations (
  id INTEGER PRIMARY KEY,
  source TEXT NOT NULL,
  target TEXT);
CREATE TABLE IF NOT EXISTS drive_space (
  drive TEXT PRIMARY KEY,
  total INTEGER NOT NULL,
  free INTEGER NOT NULL);
)sql";

// With no connection there is no error text to read, so a null db is reported as out of memory.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("file-system store: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void Execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  // sqlite3_exec allocates the message with SQLite's allocator, so it is copied into a string and
  // released with sqlite3_free before throwing.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error(std::string("file-system store: ") + text);
  }
}

// One connection per process, reopened when the machine root changes (tests use a new
// root each) or the database file was replaced behind it.
struct Connection {
  std::mutex mutex;
  sqlite3* db = nullptr;
  std::filesystem::path file;
  ino_t inode = 0;

  void Close() {
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  // Compares both the path and the inode: a store deleted and recreated at the same path gets a
  // new inode, so the old connection is dropped instead of being kept on the old file.
  bool IsCurrent(const std::filesystem::path& wanted) const {
    struct stat info {};
    return db && file == wanted && ::stat(wanted.c_str(), &info) == 0 && info.st_ino == inode;
  }

  void Open(const std::filesystem::path& wanted) {
    Close();
    if (sqlite3_open_v2(wanted.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string what = "cannot open " + wanted.string();
      // A failed open may still hand back a handle that holds the error text; the text is read
      // first and the handle closed afterwards.
      sqlite3* failed = db;
      db = nullptr;
      std::string message = failed ? sqlite3_errmsg(failed) : "out of memory";
      sqlite3_close(failed);
      throw std::runtime_error("file-system store: " + what + ": " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL lets readers in other processes go on while one process writes.
    Execute(db, "PRAGMA journal_mode=WAL");
    Execute(db, "PRAGMA synchronous=NORMAL");  // WAL keeps the store sound; the state need not outlive a power cut
    Execute(db, kSchema);
    struct stat info {};
    ::stat(wanted.c_str(), &info);
    file = wanted;
    inode = info.st_ino;
  }
};

Connection& GetConnection() {
  // Function-local static, built on first use; all threads of the process share it and take turns
  // through its mutex.
  static Connection connection;
  return connection;
}

}  // namespace

StoreStatement::StoreStatement(sqlite3* db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail(db, sql);
}

StoreStatement::~StoreStatement() { sqlite3_finalize(statement_); }

StoreStatement& StoreStatement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

StoreStatement& StoreStatement::Bind(int index, const std::string& value) {
  sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

StoreStatement& StoreStatement::BindNull(int index) {
  sqlite3_bind_null(statement_, index);
  return *this;
}

bool StoreStatement::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  Fail(db_, "step");
}

std::int64_t StoreStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<std::string> StoreStatement::Text(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

void WithFileSystemStore(const std::filesystem::path& root, const std::function<void(sqlite3*)>& work) {
  auto& connection = GetConnection();
  // The lock covers the reopen check and the whole transaction, so two threads never interleave
  // statements on the one connection.
  std::lock_guard lock(connection.mutex);
  const auto file = root / kStoreFile;
  if (!connection.IsCurrent(file)) connection.Open(file);
  // IMMEDIATE takes the write lock up front, so a check and the record it allows are
  // one step for every process of the machine.
  Execute(connection.db, "BEGIN IMMEDIATE");
  try {
    work(connection.db);
  } catch (...) {
    // The rollback's own result is ignored so that the original exception, not a rollback error,
    // reaches the caller.
    sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  Execute(connection.db, "COMMIT");
}

}  // namespace pv::platform
