/*
 * Tests BeginUpdateResourceW, UpdateResource and EndUpdateResourceW on a copy of the unsigned
 * resource probe, then runs the copy to read back what it holds. Committing replaces, adds and
 * removes resources while leaving the image bytes as they were. Discarding leaves the file byte
 * for byte unchanged. Deleting existing resources keeps only the new ones. Bad paths, bad files
 * and bad arguments each fail with their own error code.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/executable_layout.h"
#include "platform/kernel32/tests/probe_runner.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace {

using pv::testing::ProbeFile;
using pv::testing::RunProbe;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates the file and writes exactly these bytes.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class UpdateResources : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    std::filesystem::create_directories(MachineRoot() / "c/Build");
    // Each test edits its own copy, so the shared probe file keeps its original resources for the
    // other tests.
    std::filesystem::copy_file(ProbeFile("resource-probe-unsigned.exe"), Copy());
  }
  std::filesystem::path Copy() const { return MachineRoot() / "c/Build/copy.exe"; }
  // This Windows path differs in case from the host path c/Build/copy.exe, so the calls also show
  // that path lookup ignores case.
  static constexpr const char16_t* kCopy = u"C:\\build\\COPY.exe";
};

TEST_F(UpdateResources, CommitReplacesTwoResourcesAndKeepsTheRest) {
  std::string download = R"({"DOWNLOAD_LINK":"new.example.test/"})";
  std::string settings = R"({"config":"new"})";
  const HANDLE update = BeginUpdateResourceW(kCopy, FALSE);
  ASSERT_NE(update, nullptr) << GetLastError();
  ASSERT_TRUE(UpdateResourceW(update, u"DOWNLOAD", MAKEINTRESOURCEW(10000), 0, download.data(),
                              static_cast<DWORD>(download.size())));
  // The narrow variant with a lower-case type name updates the same resource the probe later finds
  // as "SETTINGS #10005".
  ASSERT_TRUE(UpdateResourceA(update, "settings", MAKEINTRESOURCEA(10005), 0, settings.data(),
                              static_cast<DWORD>(settings.size())));
  // A new type is added; a resource updated with no data is removed.
  ASSERT_TRUE(UpdateResourceW(update, u"Extra", u"Name", 0, settings.data(), 3));
  ASSERT_TRUE(UpdateResourceW(update, u"EMPTY", MAKEINTRESOURCEW(1), 0, nullptr, 0));
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE)) << GetLastError();

  // The queries differ in case from the updates. "settings #10007" was never touched and keeps its
  // old value, and the EMPTY lookup now fails.
  EXPECT_EQ(RunProbe(Copy(), {"DOWNLOAD", "#10000", "SETTINGS", "#10005", "settings", "#10007", "UI-DATA",
                              "UI/MAIN.HTM", "EXTRA", "NAME", "EMPTY", "#1"}),
            "37 {\"DOWNLOAD_LINK\":\"new.example.test/\"}\n"
            "16 {\"config\":\"new\"}\n"
            "17 {\"type\":\"object\"}\n"
            "17 <html>main</html>\n"
            "3 {\"c\n"
            "error 1813\n");
  // The program itself is untouched.
  const auto before_bytes = ReadFile(ProbeFile("resource-probe-unsigned.exe"));
  // Only the image parts are compared, since the archive part is expected to change.
  const auto before = pv::platform::SplitExecutable(before_bytes);
  const auto after_bytes = ReadFile(Copy());
  const auto after = pv::platform::SplitExecutable(after_bytes);
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(std::equal(before->image.begin(), before->image.end(), after->image.begin(), after->image.end()));
}

TEST_F(UpdateResources, DiscardLeavesTheFileAsItWas) {
  const auto original = ReadFile(Copy());
  const HANDLE update = BeginUpdateResourceW(kCopy, FALSE);
  ASSERT_NE(update, nullptr);
  char data[] = "changed";
  ASSERT_TRUE(UpdateResourceA(update, "SETTINGS", MAKEINTRESOURCEA(10005), 0, data, 7));
  // TRUE discards every queued change.
  EXPECT_TRUE(EndUpdateResourceW(update, TRUE));
  EXPECT_EQ(ReadFile(Copy()), original);
  // The handle is gone after either end.
  EXPECT_FALSE(EndUpdateResourceW(update, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(UpdateResourceA(update, "SETTINGS", MAKEINTRESOURCEA(10005), 0, data, 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(UpdateResources, DeletingExistingResourcesKeepsOnlyTheNewOnes) {
  // TRUE drops every existing resource, so after the commit only the one added here remains. Other
  // SETTINGS names and the whole UI-DATA type are gone.
  const HANDLE update = BeginUpdateResourceW(kCopy, TRUE);
  ASSERT_NE(update, nullptr);
  char data[] = "only";
  ASSERT_TRUE(UpdateResourceA(update, "SETTINGS", MAKEINTRESOURCEA(10005), 0, data, 4));
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
  EXPECT_EQ(RunProbe(Copy(), {"SETTINGS", "#10005", "SETTINGS", "#10007", "UI-DATA", "UI/MAIN.HTM"}),
            "4 only\nerror 1814\nerror 1813\n");
}

TEST_F(UpdateResources, BadFilesAndArgumentsFailWithTheirCodes) {
  std::filesystem::create_directories(MachineRoot() / "c/Build/folder");
  WriteFile(MachineRoot() / "c/Build/text.exe", {'M', 'Z', 0, 0});
  auto corrupt = ReadFile(Copy());
  corrupt[corrupt.size() - 2] = 0x7F;  // the archive trailer now claims more than the file holds
  WriteFile(MachineRoot() / "c/Build/corrupt.exe", corrupt);

  struct Case {
    const char16_t* path;
    DWORD error;
  };
  // The cases separate a missing file in an existing folder, a missing folder, an unknown drive,
  // an empty path, a folder, a four-byte file and a file whose archive trailer is corrupt.
  const Case cases[] = {
      {u"C:\\Build\\missing.exe", ERROR_FILE_NOT_FOUND},
      {u"C:\\NoFolder\\copy.exe", ERROR_PATH_NOT_FOUND},
      {u"Q:\\copy.exe", ERROR_PATH_NOT_FOUND},
      {u"", ERROR_INVALID_PARAMETER},
      {u"C:\\Build\\folder", ERROR_ACCESS_DENIED},
      {u"C:\\Build\\text.exe", ERROR_BAD_EXE_FORMAT},
      {u"C:\\Build\\corrupt.exe", ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(BeginUpdateResourceW(c.path, FALSE), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  }
  // A corrupt archive never crashes the program that carries it: it just has no resources.
  std::filesystem::permissions(MachineRoot() / "c/Build/corrupt.exe", std::filesystem::perms::owner_all);
  EXPECT_EQ(RunProbe(MachineRoot() / "c/Build/corrupt.exe", {"SETTINGS", "#10005"}), "error 1812\n");

  const HANDLE update = BeginUpdateResourceW(kCopy, FALSE);
  ASSERT_NE(update, nullptr);
  // A null type is rejected, and so is null data with a nonzero size. Null data with size 0 is the
  // removal form used in the first test.
  EXPECT_FALSE(UpdateResourceW(update, nullptr, MAKEINTRESOURCEW(1), 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(UpdateResourceW(update, u"X", MAKEINTRESOURCEW(1), 0, nullptr, 5));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(EndUpdateResourceW(update, TRUE));
  // A null handle fails with the same code as a handle that has been ended.
  EXPECT_FALSE(UpdateResourceW(nullptr, u"X", MAKEINTRESOURCEW(1), 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(UpdateResourcesWithoutMachine, FailsWithACodeWhenThereIsNoMachineRoot) {
  pv::testing::TempMachineRoot root;
  // The root is removed before the call, so the Windows path has nothing on the host to resolve
  // to.
  std::filesystem::remove_all(root.Path());
  EXPECT_EQ(BeginUpdateResourceW(u"C:\\copy.exe", FALSE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
