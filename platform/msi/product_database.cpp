/*
 * Stores registered products in a SQLite file under the machine root: a products row per product
 * code, features, properties and shortcuts in child tables that cascade on delete, and committed
 * operation ids. ProvisionInstallerDatabase creates or upgrades the schema and sets user_version,
 * which each ProductDatabase connection then checks. Reads run on ProductDatabase itself; every
 * change goes through a Transaction opened with BEGIN IMMEDIATE and rolled back on destruction
 * unless Commit ran. Codes are normalised before binding, so lookups ignore the case of hex
 * digits.
 */
#include "platform/msi/product_database.h"

#include <sqlite3.h>

#include <string>

#include "platform/machine/text.h"
#include "platform/msi/guid_text.h"
#include "platform/msi/provision.h"

namespace pv::platform {
namespace {

// Must equal user_version in the file; the constructor refuses any other value, and provisioning
// upgrades 1 to this.
constexpr int kSchemaVersion = 2;
// How long a statement waits on a lock another connection holds before failing as busy.
constexpr int kBusyTimeoutMilliseconds = 10000;
constexpr std::size_t kMaxFeatureName = 38;

// The two raw strings form one script, and every statement in it uses IF NOT EXISTS, so running it
// on a version 1 file adds only the two tables that version lacks.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS products (
  registration INTEGER PRIMARY KEY AUTOINCREMENT,
  product_code TEXT NOT NULL UNIQUE,
  upgrade_code TEXT NOT NULL,
  version TEXT NOT NULL,
  name TEXT NOT NULL,
  language INTEGER NOT NULL,
  install_location TEXT NOT NULL,
  local_package TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS products_by_upgrade_code ON products (upgrade_code, registration);
CREATE TABLE IF NOT EXISTS features (
  product_code TEXT NOT NULL REFERENCES products (product_code) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  feature TEXT NOT NULL,
  parent TEXT NOT NULL,
  state INTEGER NOT NULL,
  PRIMARY KEY (product_code, feature));
CREATE TABLE IF NOT EXISTS properties (
  product_code TEXT NOT NULL REFERENCES products (product_code) ON DELETE CASCADE,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (product_code, name));
)sql"
// Version 2: the recorded shortcuts, and the operations that committed (for the rollback
// journal's recovery).
R"sql(
CREATE TABLE IF NOT EXISTS shortcuts (
  product_code TEXT NOT NULL REFERENCES products (product_code) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  path TEXT NOT NULL,
  target TEXT NOT NULL,
  arguments TEXT NOT NULL,
  working_directory TEXT NOT NULL,
  description TEXT NOT NULL,
  PRIMARY KEY (product_code, position));
CREATE TABLE IF NOT EXISTS committed_operations (id TEXT PRIMARY KEY);
)sql";

// Appends SQLite's latest message for the connection when there is one.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw ProductDatabaseError("installed-products database: " + what + (db ? std::string(": ") + sqlite3_errmsg(db) : ""));
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
}

class Statement {
 public:
  // A failed prepare throws from the constructor, so no destructor runs and no statement is left.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail(db, sql);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::u16string_view text) {
    const auto utf8 = ToUtf8(text);
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed when
    // Bind returns.
    sqlite3_bind_text(statement_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    // Any other result, such as a busy timeout or a constraint violation, throws.
    if (result != SQLITE_DONE) Fail(db_, "step");
    return false;
  }
  std::u16string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The byte length is taken from SQLite, so embedded NULs are kept; a NULL column reads as
    // empty text.
    return text ? ToUtf16(std::string_view(text, sqlite3_column_bytes(statement_, column))) : std::u16string();
  }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  // Counts rows changed by the connection's latest INSERT, UPDATE or DELETE, not by this statement
  // only.
  int Changes() const { return sqlite3_changes(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

sqlite3* OpenConnection(const std::filesystem::path& file, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // A connection handed back on failure must still be closed; a null one means SQLite could not
    // allocate it.
    const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw ProductDatabaseError("installed-products database " + file.string() + " cannot be opened (" + reason +
                               "); is the machine root (PV_MACHINE_ROOT) provisioned?");
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
  return db;
}

// Returns the upper-case form, so a code written in lower case finds the same row.
std::u16string CodeOrThrow(std::u16string_view text, const char* what) {
  auto code = NormalizeGuidText(text);
  if (!code) throw ProductDatabaseError(std::string("installed-products database: bad ") + what + " " + ToUtf8(text));
  return *code;
}

bool IsRecordedState(INSTALLSTATE state) {
  return state == INSTALLSTATE_ADVERTISED || state == INSTALLSTATE_ABSENT || state == INSTALLSTATE_LOCAL ||
         state == INSTALLSTATE_SOURCE;
}

// may_be_empty is true only for feature parents; a name of 39 units is refused either way.
void CheckFeatureName(std::u16string_view name, bool may_be_empty) {
  if ((name.empty() && !may_be_empty) || name.size() > kMaxFeatureName) {
    throw ProductDatabaseError("installed-products database: bad feature name " + ToUtf8(name));
  }
}

void CheckFeature(std::u16string_view name, INSTALLSTATE state) {
  CheckFeatureName(name, false);
  if (!IsRecordedState(state)) {
    throw ProductDatabaseError("installed-products database: feature " + ToUtf8(name) + " cannot be in state " +
                               std::to_string(state));
  }
}

}  // namespace

std::filesystem::path ProductDatabase::FileIn(const std::filesystem::path& root) {
  return root / "installer-products.db";
}

ProductDatabase::ProductDatabase(const std::filesystem::path& root)
    : db_(OpenConnection(FileIn(root), SQLITE_OPEN_READWRITE)) {
  try {
    // Foreign keys are per connection and off by default in SQLite; without this, ON DELETE
    // CASCADE would leave a removed product's child rows behind.
    Exec(db_, "PRAGMA foreign_keys = ON");
    Statement version(db_, "PRAGMA user_version");
    // An unprovisioned file (version 0) or any other version is refused; the catch closes the
    // connection because a throwing constructor runs no destructor.
    if (!version.Step() || version.Integer(0) != kSchemaVersion) {
      throw ProductDatabaseError("installed-products database " + FileIn(root).string() + " has schema version " +
                                 std::to_string(version.Integer(0)) + ", expected " + std::to_string(kSchemaVersion));
    }
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

ProductDatabase::~ProductDatabase() { sqlite3_close(db_); }

std::optional<std::u16string> ProductDatabase::ProductCodeAt(std::size_t index) {
  // Example: with three products, indices 0 to 2 give codes in registration order and 3 gives
  // nullopt, ending the enumeration.
  Statement query(db_, "SELECT product_code FROM products ORDER BY registration LIMIT 1 OFFSET ?");
  query.Bind(1, static_cast<std::int64_t>(index));
  if (!query.Step()) return std::nullopt;
  return query.Text(0);
}

std::optional<std::u16string> ProductDatabase::RelatedProductAt(std::u16string_view upgrade_code, std::size_t index) {
  const auto code = NormalizeGuidText(upgrade_code);
  // A malformed upgrade code matches nothing instead of throwing.
  if (!code) return std::nullopt;
  Statement query(db_,
                  "SELECT product_code FROM products WHERE upgrade_code = ? ORDER BY registration LIMIT 1 OFFSET ?");
  query.Bind(1, *code).Bind(2, static_cast<std::int64_t>(index));
  if (!query.Step()) return std::nullopt;
  return query.Text(0);
}

std::optional<ProductRecord> ProductDatabase::Find(std::u16string_view product_code) {
  const auto code = NormalizeGuidText(product_code);
  if (!code) return std::nullopt;
  // One read transaction, so that a writer in another process is seen whole or not at all
  // (inside a write transaction of this connection the reads belong to that one).
  const bool own_transaction = sqlite3_get_autocommit(db_) != 0;
  if (own_transaction) Exec(db_, "BEGIN");
  try {
    auto product = ReadProduct(*code);
    if (own_transaction) Exec(db_, "COMMIT");
    return product;
  } catch (...) {
    // The ROLLBACK result is ignored so that the original exception is the one rethrown.
    if (own_transaction) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Stops with nullopt when the products row is missing; features and shortcuts come back in stored
// position order, properties by name.
std::optional<ProductRecord> ProductDatabase::ReadProduct(const std::u16string& code) {
  ProductRecord product;
  Statement row(db_,
                "SELECT product_code, upgrade_code, version, name, language, install_location, local_package "
                "FROM products WHERE product_code = ?");
  row.Bind(1, code);
  if (!row.Step()) return std::nullopt;
  product.product_code = row.Text(0);
  product.upgrade_code = row.Text(1);
  product.version = row.Text(2);
  product.name = row.Text(3);
  product.language = static_cast<LANGID>(row.Integer(4));
  product.install_location = row.Text(5);
  product.local_package = row.Text(6);

  Statement features(db_, "SELECT feature, parent, state FROM features WHERE product_code = ? ORDER BY position");
  features.Bind(1, code);
  while (features.Step()) {
    product.features.push_back({features.Text(0), features.Text(1), static_cast<INSTALLSTATE>(features.Integer(2))});
  }
  Statement properties(db_, "SELECT name, value FROM properties WHERE product_code = ? ORDER BY name");
  properties.Bind(1, code);
  while (properties.Step()) product.properties.emplace_back(properties.Text(0), properties.Text(1));
  Statement shortcuts(db_,
                      "SELECT path, target, arguments, working_directory, description FROM shortcuts "
                      "WHERE product_code = ? ORDER BY position");
  shortcuts.Bind(1, code);
  while (shortcuts.Step()) {
    product.shortcuts.push_back(
        {shortcuts.Text(0), shortcuts.Text(1), shortcuts.Text(2), shortcuts.Text(3), shortcuts.Text(4)});
  }
  return product;
}

// The Transaction borrows db_, so it must not outlive this ProductDatabase.
ProductDatabase::Transaction ProductDatabase::Begin() { return Transaction(db_); }

ProductDatabase::Transaction::Transaction(sqlite3* db) : db_(db), open_(false) {
  // BEGIN IMMEDIATE takes the write lock at once, so a second writer waits here, up to the busy
  // timeout, before it changes anything.
  Exec(db_, "BEGIN IMMEDIATE");
  open_ = true;
}

ProductDatabase::Transaction::Transaction(Transaction&& other) noexcept : db_(other.db_), open_(other.open_) {
  // The moved-from object no longer rolls back, so only one object ends the transaction.
  other.open_ = false;
}

ProductDatabase::Transaction::~Transaction() {
  // Leaving without Commit, as on an exception from Register, undoes everything since BEGIN.
  if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void ProductDatabase::Transaction::Register(const ProductRecord& product) {
  // All input is checked before the first write, so a bad code or feature throws with nothing
  // changed by this call.
  const auto code = CodeOrThrow(product.product_code, "product code");
  // An empty upgrade code is stored empty; any other must be a braced GUID.
  const auto upgrade_code = product.upgrade_code.empty() ? std::u16string() : CodeOrThrow(product.upgrade_code, "upgrade code");
  for (const auto& feature : product.features) {
    CheckFeature(feature.name, feature.state);
    CheckFeatureName(feature.parent, true);
  }

  // An upsert keeps the registration number, and with it the product's place in the
  // enumeration order.
  Statement upsert(db_,
                   "INSERT INTO products (product_code, upgrade_code, version, name, language, install_location, "
                   "local_package) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (product_code) DO UPDATE SET "
                   "upgrade_code = ?2, version = ?3, name = ?4, language = ?5, install_location = ?6, "
                   "local_package = ?7");
  upsert.Bind(1, code).Bind(2, upgrade_code).Bind(3, product.version).Bind(4, product.name);
  upsert.Bind(5, static_cast<std::int64_t>(product.language)).Bind(6, product.install_location);
  upsert.Bind(7, product.local_package).Step();

  // Child rows are replaced whole, so the stored features, properties and shortcuts are exactly
  // the record's lists, even when these shrank.
  Statement clear_features(db_, "DELETE FROM features WHERE product_code = ?");
  clear_features.Bind(1, code).Step();
  Statement clear_properties(db_, "DELETE FROM properties WHERE product_code = ?");
  clear_properties.Bind(1, code).Step();
  Statement clear_shortcuts(db_, "DELETE FROM shortcuts WHERE product_code = ?");
  clear_shortcuts.Bind(1, code).Step();
  // Positions restart at 0 on each Register and keep the list's order, which ReadProduct restores.
  std::int64_t shortcut_position = 0;
  for (const auto& shortcut : product.shortcuts) {
    Statement insert(db_,
                     "INSERT INTO shortcuts (product_code, position, path, target, arguments, working_directory, "
                     "description) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, code).Bind(2, shortcut_position++).Bind(3, shortcut.path).Bind(4, shortcut.target);
    insert.Bind(5, shortcut.arguments).Bind(6, shortcut.working_directory).Bind(7, shortcut.description).Step();
  }
  std::int64_t position = 0;
  // A feature named twice breaks the (product_code, feature) key and Step throws; destroying the
  // Transaction uncommitted then undoes the whole registration.
  for (const auto& feature : product.features) {
    Statement insert(db_, "INSERT INTO features (product_code, position, feature, parent, state) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, code).Bind(2, position++).Bind(3, feature.name).Bind(4, feature.parent);
    insert.Bind(5, static_cast<std::int64_t>(feature.state)).Step();
  }
  for (const auto& [name, value] : product.properties) {
    // OR REPLACE keeps the last value of a repeated property name instead of failing.
    Statement insert(db_, "INSERT OR REPLACE INTO properties (product_code, name, value) VALUES (?, ?, ?)");
    insert.Bind(1, code).Bind(2, name).Bind(3, value).Step();
  }
}

void ProductDatabase::Transaction::SetFeatureState(std::u16string_view product_code, std::u16string_view feature,
                                                   INSTALLSTATE state) {
  const auto code = CodeOrThrow(product_code, "product code");
  CheckFeature(feature, state);
  Statement update(db_, "UPDATE features SET state = ? WHERE product_code = ? AND feature = ?");
  update.Bind(1, static_cast<std::int64_t>(state)).Bind(2, code).Bind(3, feature).Step();
  // Zero changes means the product or the feature is not registered, which is an error here.
  if (update.Changes() == 0) {
    throw ProductDatabaseError("installed-products database: product " + ToUtf8(code) + " has no feature " +
                               ToUtf8(feature));
  }
}

void ProductDatabase::Transaction::Unregister(std::u16string_view product_code) {
  const auto code = CodeOrThrow(product_code, "product code");
  // The child rows go with the product by cascade; an unregistered code changes nothing and does
  // not throw.
  Statement remove(db_, "DELETE FROM products WHERE product_code = ?");
  remove.Bind(1, code).Step();
}

void ProductDatabase::Transaction::MarkOperationCommitted(std::string_view operation_id) {
  Statement insert(db_, "INSERT OR IGNORE INTO committed_operations (id) VALUES (?)");
  insert.Bind(1, ToUtf16(operation_id)).Step();
}

void ProductDatabase::Transaction::ForgetOperation(std::string_view operation_id) {
  Statement remove(db_, "DELETE FROM committed_operations WHERE id = ?");
  remove.Bind(1, ToUtf16(operation_id)).Step();
}

// Reads on the connection itself, seeing committed data or what this connection's open transaction
// wrote.
bool ProductDatabase::OperationCommitted(std::string_view operation_id) {
  Statement query(db_, "SELECT 1 FROM committed_operations WHERE id = ?");
  query.Bind(1, ToUtf16(operation_id));
  return query.Step();
}

void ProductDatabase::Transaction::Commit() {
  // If COMMIT throws, open_ stays true and the destructor rolls back.
  Exec(db_, "COMMIT");
  open_ = false;
}

void ProvisionInstallerDatabase(const std::filesystem::path& root, const MachineProfile&) {
  // Only provisioning opens with SQLITE_OPEN_CREATE, so ProductDatabase never creates a missing
  // file and reports it instead.
  std::filesystem::create_directories(root);
  sqlite3* db = OpenConnection(ProductDatabase::FileIn(root), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    // WAL mode is kept in the file, so later connections use it too and readers proceed while a
    // writer holds its transaction.
    Exec(db, "PRAGMA journal_mode = WAL");
    // The write lock is taken before user_version is read, so two provisioning runs cannot both
    // see 0 and both build the schema.
    Exec(db, "BEGIN IMMEDIATE");
    Statement version(db, "PRAGMA user_version");
    const auto existing = version.Step() ? version.Integer(0) : 0;
    // Version 0 is a new file; version 1 gets the same script, whose IF NOT EXISTS clauses add
    // only what is missing; both end at 2.
    if (existing == 0) {
      Exec(db, kSchema);
      Exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    } else if (existing == 1) {
      Exec(db, kSchema);  // adds the tables of version 2
      Exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    } else if (existing != kSchemaVersion) {
      throw ProductDatabaseError("installed-products database " + ProductDatabase::FileIn(root).string() +
                                 " has schema version " + std::to_string(existing));
    }
    Exec(db, "COMMIT");
  } catch (...) {
    // Closing with the transaction still open rolls it back, so a failure leaves the file as it
    // was.
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

}  // namespace pv::platform
