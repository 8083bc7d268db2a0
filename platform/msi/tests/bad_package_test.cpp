/*
 * Checks that the package reader refuses inputs that are not a readable package, and that it
 * survives damaged ones. The fixture provisions the machine folders, reads the good fixture
 * package into memory, and writes truncated or altered copies of it to the machine's Windows\Temp
 * folder. OpenResult opens each path read-only and checks that a failed open leaves the output
 * handle at zero. The damage test overwrites random runs of the good bytes. For each copy that
 * still opens, it runs property and feature queries to the end and requires only that every step
 * returns a code.
 */
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/msiquery.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "platform/msi/tests/fixture_packages.h"
#include "tests/support/machine_root.h"

namespace {

using pv::platform::testing::FixturePackagesDir;

// Every truncated and damaged copy is cut from this package. GoodBytes reads it from the fixture
// directory, so the fixture build must have produced it.
const char* const kGoodPackage = "pdf-parvantel9-startup-9.1.59.3267-x64.msi";

class BadPackageTest : public pv::testing::MachineRootTest {
 protected:
  // Runs before each test so the machine folders exist before Write puts files under Temp().
  void SetUp() override { pv::platform::ProvisionMachineFolders(MachineRoot()); }

  std::filesystem::path Temp() const { return MachineRoot() / "c" / "Windows" / "Temp"; }

  std::vector<char> GoodBytes() const {
    std::ifstream in(FixturePackagesDir() / kGoodPackage, std::ios::binary);
    // Reads the whole file in binary mode. A missing fixture gives an empty vector, which the
    // first test's size assertion catches.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path Write(const std::string& name, const std::vector<char>& bytes) const {
    const auto path = Temp() / name;
    // The temporary ofstream closes at the end of this statement, so the bytes are on disk before
    // the returned path is opened. An existing file of the same name is truncated, which lets the
    // damage test reuse one name every round.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static UINT OpenResult(const std::filesystem::path& path) {
    MSIHANDLE database = 0;
    const UINT result = MsiOpenDatabaseW(pv::platform::ToWindowsPath(path).c_str(), MSIDBOPEN_READONLY, &database);
    if (result != ERROR_SUCCESS) {
      // A failed open must hand back no handle. Closing happens on both paths, and its result is
      // ignored.
      EXPECT_EQ(database, 0u);
    }
    MsiCloseHandle(database);
    return result;
  }
};

TEST_F(BadPackageTest, FilesThatAreNoPackageDoNotOpen) {
  const auto good = GoodBytes();
  // The slices below take 512 bytes from either end and half the length, so the package must span
  // several 512-byte sectors for each slice to differ from the whole and from the others.
  ASSERT_GT(good.size(), 4096u);
  // A directory that carries a package name must fail to open, just like a missing file.
  std::filesystem::create_directories(Temp() / "folder.msi");
  // Covers fixtures that are not packages, a missing path, a directory, and truncations of the
  // good package. For a 10240-byte package, the slices are 0, 512, 5120 and 9728 bytes.
  const std::vector<std::filesystem::path> paths = {
      FixturePackagesDir() / "not-a-package.msi",
      FixturePackagesDir() / "corrupt.msi",
      Temp() / "missing.msi",
      Temp() / "folder.msi",
      Write("empty.msi", {}),
      Write("header-only.msi", {good.begin(), good.begin() + 512}),
      Write("half.msi", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}),
      Write("one-sector-short.msi", {good.begin(), good.end() - 512}),
  };
  // Any code other than ERROR_OPEN_FAILED fails the case. The streamed path names the failing
  // entry in the message.
  for (const auto& path : paths) EXPECT_EQ(OpenResult(path), ERROR_OPEN_FAILED) << path;

  // Paths that name no file of this machine.
  MSIHANDLE database = 0;
  // An unmapped drive letter, a UNC share and an empty string. One handle variable is reused,
  // since every open here is expected to fail.
  for (const std::u16string path : {u"Q:\\packages\\main.msi", u"\\\\server\\share\\main.msi", u""}) {
    EXPECT_EQ(MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_READONLY, &database), ERROR_OPEN_FAILED);
  }
}

// Damage anywhere in a package: opening either fails with ERROR_OPEN_FAILED or gives a
// database whose queries answer with error codes. Nothing crashes.
TEST_F(BadPackageTest, DamagedPackagesNeverCrashTheReader) {
  const auto good = GoodBytes();
  // The fixed seed makes every run produce the same 80 damaged copies, so a crash can be
  // reproduced.
  std::mt19937 random(20240301);
  int opened = 0;
  for (int round = 0; round < 80; ++round) {
    auto bytes = good;
    // Overwrite a run of bytes, past the signature, with noise or a fill pattern.
    const std::size_t length = 1 + random() % 600;
    // Length is 1..600, and the offset skips the first 8 bytes. With a 20000-byte package and a
    // length of 100, the offset is 8..19899, so the run never reaches the final byte.
    const std::size_t offset = 8 + random() % (bytes.size() - 8 - length);
    // Even rounds write random bytes and odd rounds a constant fill, so both kinds of damage are
    // tried.
    const bool noise = round % 2 == 0;
    for (std::size_t i = 0; i < length; ++i) bytes[offset + i] = static_cast<char>(noise ? random() : 0xA5);
    const auto path = Write("damaged.msi", bytes);

    MSIHANDLE database = 0;
    const UINT result = MsiOpenDatabaseW(pv::platform::ToWindowsPath(path).c_str(), MSIDBOPEN_READONLY, &database);
    // Damage may make opening fail, but only with ERROR_OPEN_FAILED. Any other code stops the
    // test.
    ASSERT_TRUE(result == ERROR_SUCCESS || result == ERROR_OPEN_FAILED) << result;
    if (result != ERROR_SUCCESS) continue;
    ++opened;
    // A failure at prepare, execute or fetch is accepted. Every handle that is obtained is closed
    // again.
    for (const auto* sql : {u"SELECT * FROM Property WHERE Property = 'ProductVersion'",
                            u"SELECT * FROM Property WHERE Property = 'UpgradeCode'",
                            u"SELECT * FROM Feature WHERE Feature = 'convert_feature'"}) {
      MSIHANDLE view = 0;
      if (MsiDatabaseOpenViewW(database, sql, &view) != ERROR_SUCCESS) continue;
      if (MsiViewExecute(view, 0) == ERROR_SUCCESS) {
        MSIHANDLE record = 0;
        while (MsiViewFetch(view, &record) == ERROR_SUCCESS) {
          // Reads field 2 into a fixed 512-character buffer and ignores the result. The read only
          // has to run on damaged data.
          WCHAR buffer[512];
          DWORD size = 512;
          MsiRecordGetStringW(record, 2, buffer, &size);
          MsiCloseHandle(record);
        }
      }
      MsiCloseHandle(view);
    }
    MsiCloseHandle(database);
  }
  // Small damage inside stream data leaves the structure sound: some rounds must open.
  EXPECT_GT(opened, 0);
}

}  // namespace
