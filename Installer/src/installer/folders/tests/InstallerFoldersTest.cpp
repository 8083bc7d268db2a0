/*
 * Checks the folder functions on a provisioned machine: cached paths and their creation, the
 * drive-root fallback, failure logging, the executable path, removal, zip creation and the
 * main-module query. Tests that rely on the once-filled statics run in a forked child, so each
 * starts with empty caches.
 */
#include "Installer/src/installer/folders/InstallerFolders.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <zip.h>

#include "Installer/src/installer/folders/SystemFolders.h"
#include "Installer/src/installer/folders/tests/InstallerMachineTest.h"
#include "Support/src/utilities-lib/proc_util.h"
#include "platform/machine/paths.h"
#include "platform/msi/provision.h"
#include "platform/msi/tests/seeded_products.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

namespace fs = std::filesystem;
using Testing::InstallerMachineTest;

class InstallerFoldersTest : public InstallerMachineTest {
 protected:
  // Dereferences the conversion unchecked, so only paths on this machine's drives may be passed.
  fs::path Linux(const std::u16string& path) { return *pv::platform::ToLinuxPath(path); }
};

TEST_F(InstallerFoldersTest, FoldersLieUnderTheCommonApplicationDataAndAreCreated) {
  InChildProcess([&] {
    pv::testing::ExpectLog expect(0, 0);
    // The log folder is asked for first, so this call alone fills and creates the whole chain; the
    // two later calls return the cached parents.
    EXPECT_EQ(GetLogDir(), u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
    EXPECT_EQ(GetInstallerRootDir(), u"C:\\ProgramData\\PDF Parvantel 9");
    EXPECT_EQ(GetCommonFilesDir(), u"C:\\ProgramData\\PDF Parvantel 9\\Installation");
    EXPECT_TRUE(fs::is_directory(Linux(GetLogDir())));
    EXPECT_EQ(GetInstallerCopyPath(),
              u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\PDF_Parvantel_9_Installer.exe");

    // The work folder is named, never created.
    EXPECT_EQ(GetInstallerTempDir(), GetTempDirectory() + u"PDF_Parvantel_9_Installer");
    // GetTempDirectory ends in a backslash, so JoinPath adds none and no doubled separator
    // appears.
    EXPECT_EQ(GetInstallerTempDir().find(u"\\\\"), std::u16string::npos);
    EXPECT_FALSE(PathExists(GetInstallerTempDir()));
  });
}

TEST_F(InstallerFoldersTest, WithoutCommonApplicationDataTheRootIsOnDriveC) {
  // With the common application data folder gone, the lookup gives nothing usable and the root
  // falls back to C:\.
  fs::remove_all(MachineRoot() / "c" / "ProgramData");
  InChildProcess([&] {
    EXPECT_EQ(GetInstallerRootDir(), u"C:\\PDF Parvantel 9");
    EXPECT_TRUE(fs::is_directory(Linux(u"C:\\PDF Parvantel 9")));
  });
}

TEST_F(InstallerFoldersTest, AFolderThatCannotBeMadeIsLoggedOnceAndItsPathStillReturned) {
  // A file where the root folder should be: the folders below it cannot be created.
  std::ofstream(MachineRoot() / "c" / "ProgramData" / "PDF Parvantel 9") << "in the way";
  InChildProcess([&] {
    std::vector<std::string> problems;
    {
      // The root path exists as a file, so PathExists skips creating it and nothing is logged for
      // it. Creating Installation below that file then fails, and logs fails in turn, giving one
      // warning each.
      pv::testing::ExpectLog expect(2, 0);  // GetCommonFilesDir and GetLogDir, once each
      EXPECT_EQ(GetLogDir(), u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
      problems = pv::testing::LogCounter::Instance().Problems();
    }
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("[inst][Options:"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("[GetCommonFilesDir]: "), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("[GetLogDir]: "), std::string::npos) << problems[1];
    // Repeat calls return the cached paths and log nothing, since the filled statics stop any
    // retry.
    pv::testing::ExpectLog none(0, 0);
    EXPECT_EQ(GetLogDir(), u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
    EXPECT_EQ(GetCommonFilesDir(), u"C:\\ProgramData\\PDF Parvantel 9\\Installation");
  });
}

TEST_F(InstallerFoldersTest, ExecutablePathIsTheRunningProgram) {
  const auto path = GetExecutablePath();
  // The Windows path must resolve to the host file of the test binary itself.
  EXPECT_EQ(Linux(path), fs::canonical("/proc/self/exe"));
}

TEST_F(InstallerFoldersTest, RemoveIfPresentTakesFilesAndWholeTrees) {
  const fs::path tree = MachineRoot() / "c" / "work";
  fs::create_directories(tree / "a" / "b");
  std::ofstream(tree / "a" / "b" / "file.txt") << "x";
  std::ofstream(tree / "top.txt") << "y";

  RemoveIfPresent(u"C:\\work\\top.txt");
  EXPECT_FALSE(fs::exists(tree / "top.txt"));
  RemoveIfPresent(u"C:\\work");
  EXPECT_FALSE(fs::exists(tree));
  // A missing path returns at the existence check.
  RemoveIfPresent(u"C:\\work");  // nothing there: nothing happens
}

TEST_F(InstallerFoldersTest, ZipArchiveIsCreatedOnlyWhereAFileCanBe) {
  zip* archive = CreateZipArchive(u"C:\\Windows\\Temp\\logs.zip");
  ASSERT_NE(archive, nullptr);
  const char text[] = "log line";
  zip_source_t* source = zip_source_buffer(archive, text, sizeof text - 1, 0);
  ASSERT_GE(zip_file_add(archive, "log.txt", source, 0), 0);
  ASSERT_EQ(zip_close(archive), 0);
  EXPECT_TRUE(fs::is_regular_file(MachineRoot() / "c" / "Windows" / "Temp" / "logs.zip"));

  // Q: is no drive of this machine, so the path conversion gives no file and the result is null.
  EXPECT_EQ(CreateZipArchive(u"Q:\\nowhere\\logs.zip"), nullptr);
}

}  // namespace
}  // namespace ZundInstaller

namespace ZundInstaller {
namespace {

TEST_F(InstallerFoldersTest, MainModuleInstalledUnderEitherUpgradeCode) {
  pv::platform::ProvisionInstallerDatabase(MachineRoot());
  // Before seeding, the installer database holds neither upgrade code.
  EXPECT_FALSE(IsMainModuleInstalled());
  auto main32 = pv::platform::testing::MainX64();
  // Only the upgrade code changes, so the seeded main product is found through the second, 32-bit
  // query.
  main32.upgrade_code = u"{5B32681B-8990-44C8-9FCA-3DE548A42135}";  // the 32-bit package only
  pv::platform::testing::Seed(MachineRoot(), {main32, pv::platform::testing::EditX86()});
  EXPECT_TRUE(IsMainModuleInstalled());
}

}  // namespace
}  // namespace ZundInstaller
