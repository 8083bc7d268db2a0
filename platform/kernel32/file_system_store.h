#pragma once

// The machine's shared file-system state: which files are open or running where, the
// operations queued for the next restart and the drive-space figures a test set. It is
// one SQLite database, <root>/file-system.db, shared by every process that uses the
// machine root (the setup program, the cmd.exe stand-in, tests).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace pv::platform {

// One prepared statement; columns and parameters count from 0 and 1 as in SQLite.
class StoreStatement {
 public:
  StoreStatement(sqlite3* db, const char* sql);
  ~StoreStatement();
  StoreStatement(const StoreStatement&) = delete;
  StoreStatement& operator=(const StoreStatement&) = delete;

  StoreStatement& Bind(int index, std::int64_t value);
  StoreStatement& Bind(int index, const std::string& value);
  StoreStatement& BindNull(int index);
  // Runs to the next row; false when there is none (or the statement is done).
  bool Step();
  std::int64_t Int(int column) const;
  std::optional<std::string> Text(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// Runs `work` in one write transaction on the store of `root` (committed when `work`
// returns, rolled back when it throws). Throws std::runtime_error when the store cannot
// be opened or written.
void WithFileSystemStore(const std::filesystem::path& root, const std::function<void(sqlite3*)>& work);

}  // namespace pv::platform
