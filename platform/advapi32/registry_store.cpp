/*
 * Keeps the registry in one SQLite file with two tables: keys, a tree linked by parent id with the
 * hives as children of parent 0, and key_values. Each name is stored both exactly and in a folded
 * form that the unique constraints and lookups use. Database opens the file and sets WAL mode;
 * when creating, it makes the tables and hives in one writing transaction. Every query goes
 * through Prepare, which caches one Statement per SQL pointer, so each method binds, steps and
 * resets before the next call reuses it. Key and value writes stamp the owning key's last-write
 * time through Touch.
 */
#include "platform/advapi32/registry_store.h"

#include <chrono>
#include <cstring>

#include <sqlite3.h>

#include "platform/include/winerror.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace pv::platform::registry {
namespace {

// A connection waits up to 15 seconds for another process's lock before a statement fails as busy.
constexpr int kBusyTimeoutMs = 15000;

// Names are kept as UTF-16 blobs so that any name round-trips exactly; the folded form
// (upper-cased, big-endian) makes lookups case-insensitive and sorts in code-unit order.
std::string NameBlob(std::u16string_view name) {
  // Copies the raw UTF-16 units in host byte order, and Statement::Name reads them back the same
  // way, so a stored name returns exactly as written.
  return std::string(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(char16_t));
}

// High byte first makes SQLite's bytewise blob comparison, used by ORDER BY fold, follow unit
// value: unit 0x0100 becomes 01 00 and sorts after 0x00FF's 00 FF, which little-endian bytes would
// put after it.
std::string FoldBlob(std::u16string_view name) {
  std::string fold;
  fold.reserve(name.size() * 2);
  for (const char16_t unit : name) {
    const char16_t upper = UpcaseUnit(unit);
    fold.push_back(static_cast<char>(upper >> 8));
    fold.push_back(static_cast<char>(upper & 0xFF));
  }
  return fold;
}

std::uint64_t NowFiletime() {
  using namespace std::chrono;
  // Nanoseconds since 1970 divided by 100 give 100-ns ticks; adding 116444736000000000, the tick
  // count from 1601 to 1970, makes a FILETIME value.
  const auto since_1970 = duration_cast<nanoseconds>(clock::Now().time_since_epoch()).count() / 100;
  return static_cast<std::uint64_t>(since_1970) + 116444736000000000ULL;
}

}  // namespace

// These are also the names of the hive rows under parent 0, which is how HiveKey and the
// constructor find each hive.
std::u16string_view HiveName(Hive hive) {
  switch (hive) {
    case Hive::LocalMachine: return u"HKEY_LOCAL_MACHINE";
    case Hive::CurrentUser: return u"HKEY_CURRENT_USER";
    case Hive::Users: return u"HKEY_USERS";
  }
  // Reached only for a value outside the enum.
  return u"";
}

std::filesystem::path RegistryFile(const std::filesystem::path& root) { return root / "registry.db"; }

// One prepared statement of one connection; bind indexes are 1-based like the ?1..?5 in the SQL,
// column indexes 0-based.
class Database::Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // A failed prepare throws from the constructor, so the destructor never runs for it and
    // nothing is finalized twice.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) Fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  Statement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, const std::string& blob) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary strings from NameBlob and
    // FoldBlob may be destroyed right after the bind.
    Check(sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBytes(int index, const BYTE* data, std::size_t size) {
    // A zero-length value is an empty blob, never NULL.
    static const BYTE empty = 0;
    // A non-null pointer with size 0 binds a zero-length blob; a null pointer would bind SQL NULL,
    // which the NOT NULL data column rejects.
    Check(sqlite3_bind_blob(stmt_, index, size ? data : &empty, static_cast<int>(size), SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is available.
  bool Step() {
    // Any status other than a row or done, including busy after the timeout, throws through Fail.
    const int status = sqlite3_step(stmt_);
    if (status == SQLITE_ROW) return true;
    if (status != SQLITE_DONE) Fail();
    return false;
  }
  // For statements without result rows: runs to completion, then resets so the cached statement is
  // ready for its next caller.
  void Run() {
    while (Step()) {
    }
    Reset();
  }
  void Reset() {
    // Clearing the bindings sets every parameter back to NULL, so a value bound by an earlier call
    // can never leak into the next one.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::u16string Name(int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // An odd byte count drops the last byte; a NULL or empty blob gives an empty name without
    // reading the pointer.
    std::u16string name(static_cast<std::size_t>(size) / 2, u'\0');
    if (size > 0) std::memcpy(name.data(), bytes, name.size() * 2);
    return name;
  }
  std::vector<BYTE> Bytes(int column) {
    const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // For a zero-length blob the pointer may be null, and the range (null, null) still yields an
    // empty vector.
    return std::vector<BYTE>(bytes, bytes + size);
  }

 private:
  void Check(int status) {
    if (status != SQLITE_OK) Fail();
  }
  [[noreturn]] void Fail() {
    // The message is copied before the reset, which may change the connection's error text.
    const std::string message = sqlite3_errmsg(db_);
    if (stmt_) sqlite3_reset(stmt_);
    throw RegistryError(ERROR_REGISTRY_IO_FAILED, "registry database: " + message);
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

Database::Database(const std::filesystem::path& file, bool create) {
  std::error_code error;
  // The error_code overload keeps a file-system error from throwing; such an error counts as a
  // missing file.
  if (!create && !std::filesystem::exists(file, error)) {
    throw RegistryError(ERROR_REGISTRY_IO_FAILED,
                        "the registry " + file.string() + " does not exist: the machine root named by " +
                            kMachineRootVariable + " is not provisioned");
  }
  // NOMUTEX leaves thread safety to the callers; WithRegistry serializes a process's threads with
  // its own mutex.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 leaves db_ null only when it cannot allocate the handle; any handle it did
    // return must still be closed.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw RegistryError(ERROR_REGISTRY_IO_FAILED, "cannot open the registry " + file.string() + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // WAL lets readers in other processes keep reading while one writer commits.
    Exec("PRAGMA journal_mode=WAL");
    // With WAL, NORMAL survives a killed process (only power loss may drop the last commits).
    Exec("PRAGMA synchronous=NORMAL");
    if (create) {
      // IF NOT EXISTS and the Child check inside one writing transaction let two processes create
      // the same file at once without duplicate tables or hives.
      Transact(true, [&] {
        Exec(
            "CREATE TABLE IF NOT EXISTS keys("
            // Ids are never reused: an open handle of a deleted key must not reach a new one.
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " parent INTEGER NOT NULL,"  // 0 for a hive
            " name BLOB NOT NULL,"
            " fold BLOB NOT NULL,"
            " last_write INTEGER NOT NULL,"
            " UNIQUE(parent, fold))");
        Exec(
            "CREATE TABLE IF NOT EXISTS key_values("
            " key INTEGER NOT NULL,"
            " name BLOB NOT NULL,"
            " fold BLOB NOT NULL,"
            " type INTEGER NOT NULL,"
            " data BLOB NOT NULL,"
            " UNIQUE(key, fold))");
        for (const Hive hive : kAllHives) {
          if (!Child(0, HiveName(hive))) AddChild(0, HiveName(hive));
        }
      });
    }
  } catch (...) {
    // Cached statements must be finalized before the connection is closed, or the close leaves the
    // handle open.
    statements_.clear();
    sqlite3_close(db_);
    throw;
  }
}

Database::~Database() {
  statements_.clear();
  sqlite3_close(db_);
}

void Database::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw RegistryError(ERROR_REGISTRY_IO_FAILED, "registry database: " + text);
  }
}

// Matches by pointer, not by text: each call site here passes a string literal, so the same site
// finds its statement again. The returned reference stays valid as the vector grows because each
// Statement lives behind a unique_ptr.
Database::Statement& Database::Prepare(const char* sql) {
  for (auto& [text, statement] : statements_) {
    if (text == sql) {
      statement->Reset();
      return *statement;
    }
  }
  statements_.emplace_back(sql, std::make_unique<Statement>(db_, sql));
  return *statements_.back().second;
}

void Database::Transact(bool writing, const std::function<void()>& work) {
  // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN defers locking until the first
  // read.
  Exec(writing ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    work();
    Exec("COMMIT");
  } catch (...) {
    // The rollback's own result is ignored so that the original exception is the one rethrown.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

KeyId Database::HiveKey(Hive hive) {
  const auto key = Child(0, HiveName(hive));
  if (!key) throw RegistryError(ERROR_REGISTRY_IO_FAILED, "registry database: a hive is missing");
  return *key;
}

// Compares folded names, so u"software" finds a key stored as u"SOFTWARE"; UNIQUE(parent, fold)
// allows at most one row.
std::optional<KeyId> Database::Child(KeyId parent, std::u16string_view name) {
  auto& statement = Prepare("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
  statement.Bind(1, parent).Bind(2, FoldBlob(name));
  std::optional<KeyId> id;
  if (statement.Step()) id = statement.Int(0);
  statement.Reset();
  return id;
}

// A name whose fold already exists under the parent violates UNIQUE and throws from Run; a hive
// (parent 0) has no parent row to touch.
KeyId Database::AddChild(KeyId parent, std::u16string_view name) {
  auto& statement = Prepare("INSERT INTO keys(parent, name, fold, last_write) VALUES(?1, ?2, ?3, ?4)");
  statement.Bind(1, parent).Bind(2, NameBlob(name)).Bind(3, FoldBlob(name));
  statement.Bind(4, static_cast<std::int64_t>(NowFiletime()));
  statement.Run();
  // The rowid of the row this connection just inserted; AUTOINCREMENT keeps it above every id used
  // before.
  const KeyId id = sqlite3_last_insert_rowid(db_);
  if (parent != 0) Touch(parent);
  return id;
}

void Database::Touch(KeyId key) {
  auto& statement = Prepare("UPDATE keys SET last_write = ?2 WHERE id = ?1");
  statement.Bind(1, key).Bind(2, static_cast<std::int64_t>(NowFiletime()));
  statement.Run();
}

bool Database::Exists(KeyId key) {
  auto& statement = Prepare("SELECT 1 FROM keys WHERE id = ?1");
  statement.Bind(1, key);
  const bool found = statement.Step();
  statement.Reset();
  return found;
}

// An unknown id yields a default StoredKey: empty name and last_write 0.
StoredKey Database::Key(KeyId key) {
  auto& statement = Prepare("SELECT name, last_write FROM keys WHERE id = ?1");
  statement.Bind(1, key);
  StoredKey result;
  if (statement.Step()) result = {statement.Name(0), static_cast<std::uint64_t>(statement.Int(1))};
  statement.Reset();
  return result;
}

std::vector<StoredKey> Database::Children(KeyId key) {
  auto& statement = Prepare("SELECT name, last_write FROM keys WHERE parent = ?1 ORDER BY fold");
  statement.Bind(1, key);
  std::vector<StoredKey> children;
  while (statement.Step()) children.push_back({statement.Name(0), static_cast<std::uint64_t>(statement.Int(1))});
  statement.Reset();
  return children;
}

std::optional<StoredKey> Database::ChildAt(KeyId key, std::size_t index) {
  // Uses the same fold order as Children, so index n is the nth entry of that list; an index past
  // the end gives nullopt.
  auto& statement = Prepare("SELECT name, last_write FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
  statement.Bind(1, key).Bind(2, static_cast<std::int64_t>(index));
  std::optional<StoredKey> child;
  if (statement.Step()) child = StoredKey{statement.Name(0), static_cast<std::uint64_t>(statement.Int(1))};
  statement.Reset();
  return child;
}

bool Database::HasChildren(KeyId key) {
  auto& statement = Prepare("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
  statement.Bind(1, key);
  const bool found = statement.Step();
  statement.Reset();
  return found;
}

// Does not check for children itself. Values go first, then the key row; an unknown key deletes
// nothing and touches no parent.
void Database::RemoveKey(KeyId key) {
  auto& parent = Prepare("SELECT parent FROM keys WHERE id = ?1");
  parent.Bind(1, key);
  const KeyId parent_id = parent.Step() ? parent.Int(0) : 0;
  parent.Reset();
  Prepare("DELETE FROM key_values WHERE key = ?1").Bind(1, key).Run();
  Prepare("DELETE FROM keys WHERE id = ?1").Bind(1, key).Run();
  if (parent_id != 0) Touch(parent_id);
}

std::optional<StoredValue> Database::Value(KeyId key, std::u16string_view name) {
  auto& statement = Prepare("SELECT name, type, data FROM key_values WHERE key = ?1 AND fold = ?2");
  statement.Bind(1, key).Bind(2, FoldBlob(name));
  std::optional<StoredValue> value;
  if (statement.Step()) {
    value = StoredValue{statement.Name(0), static_cast<DWORD>(statement.Int(1)), statement.Bytes(2)};
  }
  statement.Reset();
  return value;
}

std::optional<StoredValue> Database::ValueAt(KeyId key, std::size_t index) {
  // Ordered by rowid, which is insertion order, since SetValue's upsert keeps an existing row.
  auto& statement =
      Prepare("SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
  statement.Bind(1, key).Bind(2, static_cast<std::int64_t>(index));
  std::optional<StoredValue> value;
  if (statement.Step()) {
    value = StoredValue{statement.Name(0), static_cast<DWORD>(statement.Int(1)), statement.Bytes(2)};
  }
  statement.Reset();
  return value;
}

std::vector<StoredValue> Database::Values(KeyId key) {
  auto& statement = Prepare("SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY rowid");
  statement.Bind(1, key);
  std::vector<StoredValue> values;
  while (statement.Step()) {
    values.push_back({statement.Name(0), static_cast<DWORD>(statement.Int(1)), statement.Bytes(2)});
  }
  statement.Reset();
  return values;
}

void Database::SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size) {
  // An upsert keeps the row (and so the value's place in the enumeration) and the name
  // in the case it was first written in, as Windows does.
  auto& statement = Prepare(
      "INSERT INTO key_values(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  // On conflict only type and data change, so the first-written name and fold stay.
  statement.Bind(1, key).Bind(2, NameBlob(name)).Bind(3, FoldBlob(name)).Bind(4, static_cast<std::int64_t>(type));
  statement.BindBytes(5, data, size);
  statement.Run();
  Touch(key);
}

bool Database::RemoveValue(KeyId key, std::u16string_view name) {
  auto& statement = Prepare("DELETE FROM key_values WHERE key = ?1 AND fold = ?2");
  statement.Bind(1, key).Bind(2, FoldBlob(name));
  statement.Run();
  // sqlite3_changes counts the rows changed by the most recent statement on this connection, the
  // DELETE just run.
  const bool removed = sqlite3_changes(db_) > 0;
  if (removed) Touch(key);
  return removed;
}

// Walks one Child lookup per name; an empty path returns the hive's own key.
std::optional<KeyId> Database::Find(Hive hive, const std::vector<std::u16string>& path) {
  KeyId key = HiveKey(hive);
  for (const auto& name : path) {
    const auto child = Child(key, name);
    if (!child) return std::nullopt;
    key = *child;
  }
  return key;
}

}  // namespace pv::platform::registry
