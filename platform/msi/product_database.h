#pragma once

// The installed-products database of the machine's Windows Installer service: one SQLite
// file under the machine root (WAL, busy time-out), shared by every process that uses the
// root. It keeps what Windows keeps of a product: its codes, version, name and language,
// its features and their states, its install location, its cached package and the
// public properties recorded at install. The Msi* product queries read it; installs,
// repairs and removals write it, each in one transaction.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/include/msi.h"

struct sqlite3;

namespace pv::platform {

struct FeatureRecord {
  std::u16string name;    // the Feature column: at most 38 characters
  std::u16string parent;  // "" for a top-level feature
  INSTALLSTATE state = INSTALLSTATE_ABSENT;  // ADVERTISED, ABSENT, LOCAL or SOURCE

  bool operator==(const FeatureRecord&) const = default;
};

// A shortcut the product installed (its link file is written too); kept so that the
// product's registration says what it put on the machine.
struct ShortcutRecord {
  std::u16string path;    // Windows path of the .lnk
  std::u16string target;  // Windows path of the target
  std::u16string arguments;
  std::u16string working_directory;
  std::u16string description;

  bool operator==(const ShortcutRecord&) const = default;
};

struct ProductRecord {
  std::u16string product_code;      // braced GUID
  std::u16string upgrade_code;      // braced GUID, "" for a package without one
  std::u16string version;           // ProductVersion as the package gives it
  std::u16string name;              // ProductName
  LANGID language = 1033;
  std::u16string install_location;  // Windows path; "" when none was recorded
  std::u16string local_package;     // the cached package: a Windows path in C:\Windows\Installer
  std::vector<FeatureRecord> features;  // in the order of the package's Feature table
  std::vector<std::pair<std::u16string, std::u16string>> properties;  // name, value
  std::vector<ShortcutRecord> shortcuts;

  bool operator==(const ProductRecord&) const = default;
};

// The store cannot be used: missing (not provisioned), of another schema, or a record
// that breaks its rules (a bad code, a feature name too long, an unknown state).
class ProductDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ProductDatabase {
 public:
  // <root>/installer-products.db
  static std::filesystem::path FileIn(const std::filesystem::path& root);

  // Opens the store of a provisioned machine root; throws ProductDatabaseError.
  explicit ProductDatabase(const std::filesystem::path& root);
  ~ProductDatabase();
  ProductDatabase(const ProductDatabase&) = delete;
  ProductDatabase& operator=(const ProductDatabase&) = delete;

  // The product registered `index`-th (from 0, in registration order), if any.
  std::optional<std::u16string> ProductCodeAt(std::size_t index);
  // The `index`-th product registered with the upgrade code (any letter case).
  std::optional<std::u16string> RelatedProductAt(std::u16string_view upgrade_code, std::size_t index);
  // The whole record of a product (code in any letter case); nullopt when not registered.
  std::optional<ProductRecord> Find(std::u16string_view product_code);
  // Whether the installer operation with this journal id has committed.
  bool OperationCommitted(std::string_view operation_id);

  // One write. Begun with an immediate lock, so a second writer (another process) waits
  // up to the busy time-out; rolled back when it ends without Commit.
  class Transaction {
   public:
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    // Registers a product, or replaces its registration (features and properties with
    // it); a product keeps its place in the registration order.
    void Register(const ProductRecord& product);
    // Throws ProductDatabaseError when the product or feature is not registered.
    void SetFeatureState(std::u16string_view product_code, std::u16string_view feature, INSTALLSTATE state);
    // Removes a product with its features and properties; nothing when not registered.
    void Unregister(std::u16string_view product_code);
    // Marks an installer operation committed with this transaction, or forgets it.
    void MarkOperationCommitted(std::string_view operation_id);
    void ForgetOperation(std::string_view operation_id);
    void Commit();

   private:
    friend class ProductDatabase;
    explicit Transaction(sqlite3* db);
    sqlite3* db_;
    bool open_;
  };
  Transaction Begin();

 private:
  std::optional<ProductRecord> ReadProduct(const std::u16string& code);
  sqlite3* db_ = nullptr;
};

}  // namespace pv::platform
