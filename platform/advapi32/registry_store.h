#pragma once

// The registry's backing store: one SQLite database under the machine root holding the
// physical hives as a tree of keys with typed values. It knows nothing of views, merged
// keys or access rights (registry_views.h and the Reg* functions add those).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/include/win_types.h"

struct sqlite3;

namespace pv::platform::registry {

// The physical hives. HKEY_CLASSES_ROOT has none of its own: it is a view of the
// Classes keys of the other two.
enum class Hive { LocalMachine, CurrentUser, Users };
inline constexpr Hive kAllHives[] = {Hive::LocalMachine, Hive::CurrentUser, Hive::Users};
std::u16string_view HiveName(Hive hive);  // "HKEY_LOCAL_MACHINE", ...

using KeyId = std::int64_t;

// A failure inside the registry, carrying the Windows code the Reg* functions return.
class RegistryError : public std::runtime_error {
 public:
  RegistryError(DWORD code, const std::string& what) : std::runtime_error(what), code_(code) {}
  DWORD code() const { return code_; }

 private:
  DWORD code_;
};

struct StoredValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct StoredKey {
  std::u16string name;
  std::uint64_t last_write = 0;  // FILETIME ticks
};

// The database file of a machine root.
std::filesystem::path RegistryFile(const std::filesystem::path& root);

// One connection. All reads and writes happen inside Transact; a transaction either
// commits whole or leaves nothing behind, also when the process dies in the middle.
class Database {
 public:
  // Opens the database file; `create` makes it (with its hives) when missing, otherwise
  // a missing file is a RegistryError naming the unprovisioned root.
  Database(const std::filesystem::path& file, bool create);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs `work` as one transaction (a writing one takes the write lock up front, so two
  // writers never deadlock on an upgrade). An exception rolls everything back.
  void Transact(bool writing, const std::function<void()>& work);

  KeyId HiveKey(Hive hive);
  std::optional<KeyId> Child(KeyId parent, std::u16string_view name);
  // Adds a child key (which must not exist) and stamps the parent's last-write time.
  KeyId AddChild(KeyId parent, std::u16string_view name);
  bool Exists(KeyId key);
  StoredKey Key(KeyId key);
  std::vector<StoredKey> Children(KeyId key);
  std::optional<StoredKey> ChildAt(KeyId key, std::size_t index);
  bool HasChildren(KeyId key);
  // Deletes a key without children, with its values.
  void RemoveKey(KeyId key);

  std::optional<StoredValue> Value(KeyId key, std::u16string_view name);
  std::optional<StoredValue> ValueAt(KeyId key, std::size_t index);
  std::vector<StoredValue> Values(KeyId key);
  // Creates or replaces a value; a replaced value keeps its place in the enumeration.
  void SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size);
  bool RemoveValue(KeyId key, std::u16string_view name);

  // The key at a path of names below a hive, if every component exists.
  std::optional<KeyId> Find(Hive hive, const std::vector<std::u16string>& path);

 private:
  class Statement;
  Statement& Prepare(const char* sql);
  void Exec(const char* sql);
  void Touch(KeyId key);

  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, std::unique_ptr<Statement>>> statements_;
};

}  // namespace pv::platform::registry
