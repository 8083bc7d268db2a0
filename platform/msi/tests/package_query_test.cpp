/*
 * Opens the fixture packages read-only through the Msi database API and checks that their SQL
 * queries, records and handles answer as the installer needs. PackageQueryTest provisions only the
 * machine folders, since packages are read from the fixture directory or copied into drive C.
 * RunQuery and Column follow the installer's call order of opening a view, executing it without
 * parameters, fetching, reading a field and closing, so each test drives the same path from
 * database handle to view to record. Handles are independent of each other: a view outlives its
 * database and a record outlives its view.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/msiquery.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "platform/machine/text.h"
#include "platform/msi/tests/fixture_packages.h"
#include "tests/support/machine_root.h"

namespace {

using pv::platform::testing::AllFixturePackages;
using pv::platform::testing::FixturePackage;
using pv::platform::testing::FixturePackagesDir;

// The main module's features in both flavours, and those only its 64-bit package has.
const std::vector<std::u16string> kMainFeatures = {
    u"product_feature",  u"convert_feature",   u"create_feature",        u"msoffice_feature",
    u"word_feature",     u"excel_feature",     u"powerpoint_feature",    u"publisher_feature",
    u"outlook_feature",  u"browsers_feature",  u"viewer_ie_feature",     u"viewer_firefox_feature",
    u"ie_feature",       u"firefox_feature",   u"viewer_preview_handler_feature",
    u"viewer_thumbnail_handler_feature",       u"context_menu_feature",  u"plugin_feature"};
// Appended after kMainFeatures for 64-bit main packages; the combined list must match the Feature
// table in its row order.
const std::vector<std::u16string> kMainFeaturesX64Only = {
    u"feature_x86",          u"msoffice_feature_x86",         u"word_feature_x86",
    u"excel_feature_x86",    u"powerpoint_feature_x86",       u"publisher_feature_x86",
    u"outlook_feature_x86",  u"browsers_feature_x86",         u"browsers_previewers_feature_x86",
    u"viewer_ie_feature_x86", u"viewer_firefox_feature_x86",  u"ie_feature_x86",
    u"firefox_feature_x86",  u"viewer_preview_handler_feature_x86"};

// Maps a fixture file to the Windows path under which MsiOpenDatabaseW finds it inside the machine
// root.
std::u16string WindowsPathOf(const std::string& file_name) {
  return pv::platform::ToWindowsPath(FixturePackagesDir() / file_name);
}

class PackageQueryTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override { pv::platform::ProvisionMachineFolders(MachineRoot()); }

  // On failure records a test error and returns 0, leaving callers to ASSERT on the handle or use
  // it as it is.
  MSIHANDLE Open(const std::string& file_name) {
    MSIHANDLE database = 0;
    EXPECT_EQ(MsiOpenDatabaseW(WindowsPathOf(file_name).c_str(), MSIDBOPEN_READONLY, &database), ERROR_SUCCESS)
        << file_name;
    return database;
  }
};

// The package queries as the installer runs them: open the view, execute it without
// parameters, fetch one row, read its second column, close record and view.
struct QueryResult {
  UINT fetch = 0;  // result of the first fetch
  std::u16string value;
  // Result of fetching again after the one row, ERROR_NO_MORE_ITEMS when the query matched exactly
  // one row; stays 0 when the first fetch failed.
  UINT second_fetch = 0;
};

// Reads field 2, which for a Property row is the value and for a Feature row the parent feature.
QueryResult RunQuery(MSIHANDLE database, const std::u16string& sql) {
  QueryResult result;
  MSIHANDLE view = 0;
  EXPECT_EQ(MsiDatabaseOpenViewW(database, sql.c_str(), &view), ERROR_SUCCESS) << pv::platform::ToUtf8(sql);
  EXPECT_EQ(MsiViewExecute(view, 0), ERROR_SUCCESS);
  MSIHANDLE record = 0;
  result.fetch = MsiViewFetch(view, &record);
  if (result.fetch == ERROR_SUCCESS) {
    // With size 512 in and success, size must come back as the string length without the
    // terminator, as checked below.
    WCHAR buffer[512] = {};
    DWORD size = 512;
    EXPECT_EQ(MsiRecordGetStringW(record, 2, buffer, &size), ERROR_SUCCESS);
    result.value = buffer;
    EXPECT_EQ(size, result.value.size());
    EXPECT_EQ(MsiCloseHandle(record), ERROR_SUCCESS);
    MSIHANDLE next = 0;
    result.second_fetch = MsiViewFetch(view, &next);
    // The second fetch must leave the out handle at 0 when there is no further row.
    EXPECT_EQ(next, 0u);
  } else {
    // A failed first fetch must not hand out a record.
    EXPECT_EQ(record, 0u);
  }
  EXPECT_EQ(MsiCloseHandle(view), ERROR_SUCCESS);
  return result;
}

// The first column of every row of a query.
std::vector<std::u16string> Column(MSIHANDLE database, const std::u16string& sql) {
  std::vector<std::u16string> values;
  MSIHANDLE view = 0;
  EXPECT_EQ(MsiDatabaseOpenViewW(database, sql.c_str(), &view), ERROR_SUCCESS);
  EXPECT_EQ(MsiViewExecute(view, 0), ERROR_SUCCESS);
  MSIHANDLE record = 0;
  // Fetches until the first failure, so both the end of rows and an error end the list.
  while (MsiViewFetch(view, &record) == ERROR_SUCCESS) {
    WCHAR buffer[512];
    DWORD size = 512;
    EXPECT_EQ(MsiRecordGetStringW(record, 1, buffer, &size), ERROR_SUCCESS);
    values.emplace_back(buffer);
    // Each record is closed inside the loop, before the next fetch overwrites the handle variable.
    MsiCloseHandle(record);
  }
  MsiCloseHandle(view);
  return values;
}

// The feature name is pasted in without escaping, so a name containing a quote gives SQL that
// cannot be parsed, as HandlesAndQueriesFailAsWindowsDoes checks.
std::u16string FeatureQuery(const std::u16string& feature) {
  return u"SELECT * FROM Feature WHERE Feature = '" + feature + u"'";
}

// For each fixture, checks its version, its upgrade code, three probe features and the whole
// Feature table in order.
TEST_F(PackageQueryTest, EveryFixtureAnswersItsVersionUpgradeCodeAndFeatures) {
  for (const FixturePackage& package : AllFixturePackages()) {
    SCOPED_TRACE(package.file_name);
    const MSIHANDLE database = Open(package.file_name);
    ASSERT_NE(database, 0u);

    // ProductVersion is read narrow, into 256 bytes.
    MSIHANDLE view = 0;
    ASSERT_EQ(MsiDatabaseOpenViewW(database, u"SELECT * FROM Property WHERE Property = 'ProductVersion'", &view),
              ERROR_SUCCESS);
    ASSERT_EQ(MsiViewExecute(view, 0), ERROR_SUCCESS);
    MSIHANDLE record = 0;
    ASSERT_EQ(MsiViewFetch(view, &record), ERROR_SUCCESS);
    char version[256] = {};
    // size counts chars including the terminator; on success it is overwritten with the length
    // read.
    DWORD size = sizeof(version);
    EXPECT_EQ(MsiRecordGetStringA(record, 2, version, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(version), package.version);
    EXPECT_EQ(MsiCloseHandle(record), ERROR_SUCCESS);
    EXPECT_EQ(MsiCloseHandle(view), ERROR_SUCCESS);

    const auto upgrade = RunQuery(database, u"SELECT * FROM Property WHERE Property = 'UpgradeCode'");
    EXPECT_EQ(upgrade.fetch, ERROR_SUCCESS);
    EXPECT_EQ(upgrade.value, package.upgrade_code);
    // Exactly one Property row has this name, so the second fetch reaches the end.
    EXPECT_EQ(upgrade.second_fetch, ERROR_NO_MORE_ITEMS);

    // The feature query as the installer runs it, for a feature of every package, of the
    // main module's packages only, and of its 64-bit packages only.
    const bool main = package.module == "main";
    // product_feature is in every package, convert_feature only in main ones and word_feature_x86
    // only in 64-bit main ones; a missing row shows as ERROR_NO_MORE_ITEMS on the first fetch, not
    // as a query error.
    EXPECT_EQ(RunQuery(database, FeatureQuery(u"product_feature")).fetch, ERROR_SUCCESS);
    EXPECT_EQ(RunQuery(database, FeatureQuery(u"convert_feature")).fetch, main ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RunQuery(database, FeatureQuery(u"word_feature_x86")).fetch,
              main && package.x64 ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS);

    // The whole feature table.
    std::vector<std::u16string> expected = {u"product_feature"};
    // A 64-bit main package expects 18 + 14 = 32 names, kMainFeatures followed by
    // kMainFeaturesX64Only; any other module expects product_feature alone.
    if (main) expected = kMainFeatures;
    if (main && package.x64) expected.insert(expected.end(), kMainFeaturesX64Only.begin(), kMainFeaturesX64Only.end());
    // Compared as a vector, so row order matters as well as the set of names.
    EXPECT_EQ(Column(database, u"SELECT `Feature` FROM `Feature`"), expected);
    // Feature names are compared exactly.
    EXPECT_EQ(RunQuery(database, FeatureQuery(u"Product_Feature")).fetch, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(MsiCloseHandle(database), ERROR_SUCCESS);
  }
}

TEST_F(PackageQueryTest, FeatureRowsCarryTheirParent) {
  // The 64-bit main package is used because word_feature_x86 and its parent exist only there.
  const MSIHANDLE database = Open("pdf-parvantel9-startup-9.1.59.3267-x64.msi");
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"word_feature", u"msoffice_feature"},
      {u"msoffice_feature", u"create_feature"},
      {u"word_feature_x86", u"msoffice_feature_x86"},
      {u"convert_feature", u"product_feature"},
  };
  // value holds field 2 of the single matching row, the parent feature name.
  for (const auto& [feature, parent] : cases) EXPECT_EQ(RunQuery(database, FeatureQuery(feature)).value, parent);
  // The top-level feature has a null parent, read as "".
  EXPECT_EQ(RunQuery(database, FeatureQuery(u"product_feature")).value, u"");
  MsiCloseHandle(database);
}

TEST_F(PackageQueryTest, PackagesOpenThroughDriveCAndInAnyLetterCase) {
  // A copy under drive C shows that paths resolve through the machine root, not only through the
  // fixture directory.
  const auto source = FixturePackagesDir() / "pdf-parvantel9-edit-module-9.1.59.3267-x86.msi";
  std::filesystem::copy_file(source, MachineRoot() / "c" / "Windows" / "Temp" / "Edit.msi");
  // The second spelling uses forward slashes and different letter case in every part of the path.
  for (const std::u16string path : {u"C:\\Windows\\Temp\\Edit.msi", u"c:/windows/temp/EDIT.MSI"}) {
    MSIHANDLE database = 0;
    EXPECT_EQ(MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_READONLY, &database), ERROR_SUCCESS)
        << pv::platform::ToUtf8(path);
    EXPECT_EQ(RunQuery(database, u"SELECT * FROM Property WHERE Property = 'UpgradeCode'").value,
              u"{1D69582B-E7EA-492C-BD5D-5D1CC3B230E7}");
    EXPECT_EQ(MsiCloseHandle(database), ERROR_SUCCESS);
  }
}

TEST_F(PackageQueryTest, RecordStringsFollowTheBufferRules) {
  const MSIHANDLE database = Open("pdf-parvantel9-startup-9.1.59.3267-x86.msi");
  MSIHANDLE view = 0;
  ASSERT_EQ(MsiDatabaseOpenViewW(database, FeatureQuery(u"word_feature").c_str(), &view), ERROR_SUCCESS);
  ASSERT_EQ(MsiViewExecute(view, 0), ERROR_SUCCESS);
  MSIHANDLE record = 0;
  ASSERT_EQ(MsiViewFetch(view, &record), ERROR_SUCCESS);
  const std::u16string parent = u"msoffice_feature";  // field 2

  // A size probe without a buffer.
  DWORD size = 0;
  // With a null buffer the length is reported without the terminator: 16 for msoffice_feature.
  EXPECT_EQ(MsiRecordGetStringW(record, 2, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, parent.size());

  // One unit short of the terminator: cut, terminated, and the length needed.
  WCHAR wide[64];
  // size 16 has room for 15 characters plus the terminator, so the copy holds msoffice_featur and
  // size is set back to 16, the full length.
  size = static_cast<DWORD>(parent.size());
  EXPECT_EQ(MsiRecordGetStringW(record, 2, wide, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, parent.size());
  EXPECT_EQ(std::u16string(wide), parent.substr(0, parent.size() - 1));

  // 17 fits all 16 characters and the terminator.
  size = static_cast<DWORD>(parent.size() + 1);
  EXPECT_EQ(MsiRecordGetStringW(record, 2, wide, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(wide), parent);

  char narrow[64];
  // 4 chars hold "mso" plus the terminator; size returns 16, the length needed without it, as in
  // the wide call.
  size = 4;
  EXPECT_EQ(MsiRecordGetStringA(record, 2, narrow, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, parent.size());
  EXPECT_EQ(std::string(narrow), "mso");
  // A buffer without a size pointer is refused.
  EXPECT_EQ(MsiRecordGetStringA(record, 2, narrow, nullptr), ERROR_INVALID_PARAMETER);

  // Integer, null, format and missing fields.
  const std::vector<std::pair<UINT, std::string>> fields = {
      {6, "1"},   // Level
      {3, ""},    // Title, null
      {0, ""},    // the format field
      {99, ""},   // past the last field
  };
  // Each field reads successfully: the integer Level as its decimal text, and the null field,
  // field 0 and an out-of-range field as empty strings rather than errors.
  for (const auto& [field, text] : fields) {
    size = sizeof(narrow);
    EXPECT_EQ(MsiRecordGetStringA(record, field, narrow, &size), ERROR_SUCCESS) << field;
    EXPECT_EQ(std::string(narrow), text) << field;
  }
  MsiCloseHandle(record);
  MsiCloseHandle(view);
  MsiCloseHandle(database);
}

TEST_F(PackageQueryTest, HandlesAndQueriesFailAsWindowsDoes) {
  // Any fixture serves here; only the handle kinds and SQL text matter.
  const MSIHANDLE database = Open("pdf-parvantel9-ocr-module-9.1.59.3267-x64.msi");
  MSIHANDLE view = 0;
  MSIHANDLE record = 0;
  WCHAR buffer[16];
  DWORD size = 16;

  // Handles that are not open, or open as something else.
  EXPECT_EQ(MsiDatabaseOpenViewW(0, u"SELECT * FROM Feature", &view), ERROR_INVALID_HANDLE);
  // 12345 was never handed out, so it is refused like 0.
  EXPECT_EQ(MsiDatabaseOpenViewW(12345, u"SELECT * FROM Feature", &view), ERROR_INVALID_HANDLE);
  // A database handle passed where a view or a record is expected is refused by its kind.
  EXPECT_EQ(MsiViewExecute(database, 0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(MsiViewFetch(database, &record), ERROR_INVALID_HANDLE);
  EXPECT_EQ(MsiRecordGetStringW(database, 1, buffer, &size), ERROR_INVALID_HANDLE);
  // Closing 0 succeeds and does nothing, while closing an unknown handle fails.
  EXPECT_EQ(MsiCloseHandle(0), ERROR_SUCCESS);
  EXPECT_EQ(MsiCloseHandle(12345), ERROR_INVALID_HANDLE);

  // SQL the database cannot run: a feature name with a quote goes into the text unescaped.
  for (const std::u16string& sql :
       std::vector<std::u16string>{u"SELECT * FROM NoSuchTable", FeatureQuery(u"it's"), u"SELEKT *"}) {
    // A missing table, broken quoting and a misspelled keyword all give the same error and leave
    // the view at 0.
    EXPECT_EQ(MsiDatabaseOpenViewW(database, sql.c_str(), &view), ERROR_BAD_QUERY_SYNTAX) << pv::platform::ToUtf8(sql);
    EXPECT_EQ(view, 0u);
  }

  // Fetching needs an executed view; a view outlives its database handle.
  ASSERT_EQ(MsiDatabaseOpenViewW(database, FeatureQuery(u"product_feature").c_str(), &view), ERROR_SUCCESS);
  // Fetching before MsiViewExecute fails with ERROR_FUNCTION_FAILED rather than reporting the end
  // of rows.
  EXPECT_EQ(MsiViewFetch(view, &record), ERROR_FUNCTION_FAILED);
  EXPECT_EQ(MsiCloseHandle(database), ERROR_SUCCESS);
  // Once closed, the database handle is invalid.
  EXPECT_EQ(MsiCloseHandle(database), ERROR_INVALID_HANDLE);
  // The view still executes and fetches after its database handle was closed.
  EXPECT_EQ(MsiViewExecute(view, 0), ERROR_SUCCESS);
  EXPECT_EQ(MsiViewFetch(view, &record), ERROR_SUCCESS);
  // Starting at 1 shows that the fetch clears the out handle at the end of rows.
  MSIHANDLE none = 1;
  EXPECT_EQ(MsiViewFetch(view, &none), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(MsiCloseHandle(view), ERROR_SUCCESS);
  // A record outlives its view.
  EXPECT_EQ(MsiRecordGetStringW(record, 1, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"product_feature");
  EXPECT_EQ(MsiCloseHandle(record), ERROR_SUCCESS);
}

TEST_F(PackageQueryTest, OnlyReadOnlyOpeningIsProvided) {
  MSIHANDLE database = 0;
  const auto path = WindowsPathOf("pdf-parvantel9-ocr-module-9.1.59.3267-x64.msi");
  // A mode other than read-only, passed as an integer cast to a pointer as the mode arguments are,
  // fails and leaves database at 0.
  const auto transact = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(1));
  EXPECT_EQ(MsiOpenDatabaseW(path.c_str(), transact, &database), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(database, 0u);
  // A null path and a null out pointer are each refused.
  EXPECT_EQ(MsiOpenDatabaseW(nullptr, MSIDBOPEN_READONLY, &database), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_READONLY, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
