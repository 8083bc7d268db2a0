/*
 * Opens a package read-only through libmsi, refuses it when any table outside the handled set has
 * rows, and then reads each handled table into PackageTables with SQL queries. Database owns the
 * libmsi handle, and its Select turns each record into a Row of optional UTF-16 strings. Text,
 * Optional and Number read a column from such a row with fallbacks. The small owner structs
 * release GObjects and GErrors at scope end, so every throw path frees them. CopyPackageStream
 * copies one stream of the package to a file.
 */
#include "platform/msi/engine/package_tables.h"

#include <libmsi.h>

#include <algorithm>
#include <set>

#include "platform/machine/text.h"
#include "platform/msi/engine/compound_stream.h"

namespace pv::platform::msi_engine {
namespace {

// Releases the held GObject, if any, when it goes out of scope.
template <typename T>
struct GObjectOwner {
  T* object = nullptr;
  ~GObjectOwner() {
    if (object) g_object_unref(object);
  }
};

// Text gives libmsi's message, or a fixed text when a call failed without setting one.
struct GErrorOwner {
  GError* error = nullptr;
  ~GErrorOwner() { g_clear_error(&error); }
  std::string Text() const { return error ? error->message : "unknown error"; }
};

using Row = std::vector<std::optional<std::u16string>>;

// Tables the service handles, the standard sequences (it runs its own fixed sequence in
// their place) and the tables of the database itself. Rows in any other table ask for
// actions the service does not have.
const std::set<std::string> kHandledTables = {
    "Property", "Directory", "Component", "File", "Feature", "FeatureComponents", "Media", "Registry",
    "Shortcut", "Upgrade", "MsiFileHash", "InstallExecuteSequence", "InstallUISequence",
    "AdminExecuteSequence", "AdminUISequence", "AdvtExecuteSequence", "Error", "_Validation",
};

// Keeps the package open for reading for its lifetime; every query goes through Select.
class Database {
 public:
  explicit Database(const std::filesystem::path& package) {
    GErrorOwner error;
    db_.object = libmsi_database_new(package.c_str(), LIBMSI_DB_FLAGS_READONLY, nullptr, &error.error);
    if (!db_.object) throw PackageUnreadable("cannot open package " + package.string() + ": " + error.Text());
  }

  std::vector<Row> Select(const std::string& sql) {
    GErrorOwner error;
    GObjectOwner<LibmsiQuery> query;
    query.object = libmsi_query_new(db_.object, sql.c_str(), &error.error);
    // Failing to build or to execute the query both give PackageUnreadable naming the SQL.
    if (!query.object || !libmsi_query_execute(query.object, nullptr, &error.error)) {
      throw PackageUnreadable("cannot run " + sql + ": " + error.Text());
    }
    std::vector<Row> rows;
    for (;;) {
      GObjectOwner<LibmsiRecord> record;
      // A null record means either the end of the rows or an error; the error check after the loop
      // tells the two apart.
      record.object = libmsi_query_fetch(query.object, &error.error);
      if (!record.object) break;
      Row row;
      const guint count = libmsi_record_get_field_count(record.object);
      // libmsi record fields are numbered from 1, so field 1 lands at row index 0.
      for (guint field = 1; field <= count; ++field) {
        if (libmsi_record_is_null(record.object, field)) {
          // A null field becomes nullopt, which Optional keeps distinct from an empty string.
          row.emplace_back();
          continue;
        }
        // The returned copy is freed with g_free once converted.
        gchar* text = libmsi_record_get_string(record.object, field);
        row.emplace_back(ToUtf16(text ? text : ""));
        g_free(text);
      }
      rows.push_back(std::move(row));
    }
    if (error.error) {
      throw PackageUnreadable("cannot read " + sql + ": " + error.Text());
    }
    return rows;
  }

  bool HasTable(const std::string& name) {
    // An empty result means there is no such table, so tables a package may lack are checked
    // before they are selected.
    return !Select("SELECT `Name` FROM `_Tables` WHERE `Name` = '" + name + "'").empty();
  }

  std::string Template() {
    GErrorOwner error;
    GObjectOwner<LibmsiSummaryInfo> info;
    // Unreadable summary information gives an empty template, and tables.x64 is then false.
    info.object = libmsi_summary_info_new(db_.object, 0, &error.error);
    if (!info.object) return {};
    const gchar* text = libmsi_summary_info_get_string(info.object, LIBMSI_PROPERTY_TEMPLATE, nullptr);
    return text ? text : "";
  }

  LibmsiDatabase* get() { return db_.object; }

 private:
  GObjectOwner<LibmsiDatabase> db_;
};

std::u16string Text(const Row& row, std::size_t column) {
  // A column past the row's end and a null field both give "".
  return column < row.size() && row[column] ? *row[column] : std::u16string();
}

std::optional<std::u16string> Optional(const Row& row, std::size_t column) {
  return column < row.size() ? row[column] : std::nullopt;
}

// Empty or null gives the fallback; for example a null Feature Level becomes 1. Text that
// std::stoi rejects gives PackageUnreadable.
int Number(const Row& row, std::size_t column, int fallback = 0) {
  const auto text = Text(row, column);
  if (text.empty()) return fallback;
  try {
    return std::stoi(ToUtf8(text));
  } catch (const std::exception&) {
    throw PackageUnreadable("bad number " + ToUtf8(text));
  }
}

// "short|long" → long.
std::u16string LongName(std::u16string_view name) {
  // For example "PROGRA~1|Program Files" gives "Program Files"; without a bar the whole name is
  // kept.
  const auto bar = name.find(u'|');
  return std::u16string(bar == std::u16string_view::npos ? name : name.substr(bar + 1));
}

// DefaultDir "target:source" → the long target name.
std::u16string TargetName(std::u16string_view default_dir) {
  // For example "MYAPP~1|My App:src" is cut at the colon, and LongName then gives "My App".
  const auto colon = default_dir.find(u':');
  return LongName(colon == std::u16string_view::npos ? default_dir : default_dir.substr(0, colon));
}

void CheckSubset(Database& db) {
  for (const auto& row : db.Select("SELECT `Name` FROM `_Tables`")) {
    const std::string table = ToUtf8(Text(row, 0));
    // Handled tables and any name starting with "_" are skipped; a table outside the set is
    // accepted as long as it is empty.
    if (kHandledTables.count(table) || table.starts_with("_")) continue;
    // All rows are selected only to test for emptiness.
    if (!db.Select("SELECT * FROM `" + table + "`").empty()) {
      throw PackageRefused("the package has rows in table " + table + ", which this Windows Installer does not run" +
                           (table == "CustomAction" ? " (custom actions)" : ""));
    }
  }
}

}  // namespace

PackageTables ReadPackageTables(const std::filesystem::path& package) {
  Database db(package);
  // Runs before any table is read, so a refused package costs no further queries.
  CheckSubset(db);
  PackageTables tables;
  const std::string platform = db.Template();
  // The template's platform part, for example "x64;1033", decides the 64-bit flag.
  tables.x64 = platform.starts_with("x64") || platform.starts_with("Intel64") || platform.starts_with("AMD64");

  for (const auto& row : db.Select("SELECT `Property`, `Value` FROM `Property`")) {
    // For a repeated key, the later row wins.
    tables.properties[Text(row, 0)] = Text(row, 1);
  }
  for (const auto& row : db.Select("SELECT `Directory`, `Directory_Parent`, `DefaultDir` FROM `Directory`")) {
    tables.directories[Text(row, 0)] = {Text(row, 1), TargetName(Text(row, 2))};
  }
  for (const auto& row :
       db.Select("SELECT `Component`, `Directory_`, `Attributes`, `Condition` FROM `Component`")) {
    // Any non-empty component condition refuses the whole package.
    if (!Text(row, 3).empty()) {
      throw PackageRefused("component " + ToUtf8(Text(row, 0)) + " has a condition, which this Windows Installer does not evaluate");
    }
    tables.components.push_back({Text(row, 0), Text(row, 1), Number(row, 2)});
  }
  // Without a File table the file list stays empty.
  if (db.HasTable("File")) {
    for (const auto& row : db.Select("SELECT `File`, `Component_`, `FileName`, `FileSize`, `Sequence` FROM `File`")) {
      tables.files.push_back({Text(row, 0), Text(row, 1), LongName(Text(row, 2)),
                              static_cast<std::uint64_t>(Number(row, 3)), Number(row, 4)});
    }
    // Ascending Sequence, the order that Media's LastSequence values divide into cabinets.
    std::sort(tables.files.begin(), tables.files.end(),
              [](const FileRow& a, const FileRow& b) { return a.sequence < b.sequence; });
  }
  for (const auto& row : db.Select(
           "SELECT `Feature`, `Feature_Parent`, `Title`, `Description`, `Level`, `Attributes` FROM `Feature`")) {
    // Level defaults to 1 and Attributes to 0 when null.
    tables.features.push_back(
        {Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3), Number(row, 4, 1), Number(row, 5)});
  }
  for (const auto& row : db.Select("SELECT `Feature_`, `Component_` FROM `FeatureComponents`")) {
    tables.feature_components.emplace_back(Text(row, 0), Text(row, 1));
  }
  if (db.HasTable("Registry")) {
    for (const auto& row :
         db.Select("SELECT `Registry`, `Root`, `Key`, `Name`, `Value`, `Component_` FROM `Registry`")) {
      // Name and Value stay optional, so a null is kept apart from an empty string.
      tables.registry.push_back(
          {Text(row, 0), Number(row, 1), Text(row, 2), Optional(row, 3), Optional(row, 4), Text(row, 5)});
    }
  }
  if (db.HasTable("Shortcut")) {
    for (const auto& row : db.Select("SELECT `Shortcut`, `Directory_`, `Name`, `Component_`, `Target`, `Arguments`, "
                                     "`Description`, `WkDir` FROM `Shortcut`")) {
      tables.shortcuts.push_back({Text(row, 0), Text(row, 1), LongName(Text(row, 2)), Text(row, 3), Text(row, 4),
                                  Text(row, 5), Text(row, 6), Text(row, 7)});
    }
  }
  if (db.HasTable("Upgrade")) {
    for (const auto& row :
         db.Select("SELECT `UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes` FROM `Upgrade`")) {
      tables.upgrades.push_back({Text(row, 0), Text(row, 1), Text(row, 2), Number(row, 3)});
    }
  }
  if (db.HasTable("Media")) {
    // Ordered by DiskId so the media follow disk order.
    for (const auto& row : db.Select("SELECT `LastSequence`, `Cabinet` FROM `Media` ORDER BY `DiskId`")) {
      tables.media.push_back({Number(row, 0), Text(row, 1)});
    }
  }
  return tables;
}

void CopyPackageStream(const std::filesystem::path& package, const std::string& name,
                       const std::filesystem::path& target) {
  // The name is passed through EncodedStreamName before the lookup; a false return becomes
  // PackageUnreadable.
  if (!CopyCompoundStream(package, EncodedStreamName(ToUtf16(name)), target)) {
    throw PackageUnreadable("the package has no readable stream " + name);
  }
}

}  // namespace pv::platform::msi_engine
