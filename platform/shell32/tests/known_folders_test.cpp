/*
 * Tests the shell's folder lookups against roots laid out by ProvisionMachineFolders and then
 * ProvisionKnownFolders. One test maps folder IDs to Windows paths for three machine profiles and
 * checks that each path exists as a directory. Another covers a removed folder, the verify and
 * create flags, and IDs that have no path. The last queries a root that was never provisioned.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/machine/provision.h"
#include "platform/machine/text.h"
#include "platform/shell32/provision_known_folders.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

// On failure, the tests expect the call to leave an empty string in the buffer.
std::u16string FolderPath(int csidl, HRESULT expected = S_OK) {
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer), expected) << "CSIDL " << csidl;
  return buffer;
}

class KnownFoldersTest : public pv::testing::MachineRootTest {
 protected:
  // Each case provisions the same root again, on top of what earlier cases created.
  void Provision(const MachineProfile& profile) {
    ProvisionMachineFolders(MachineRoot(), profile);
    ProvisionKnownFolders(MachineRoot(), profile);
  }
};

TEST_F(KnownFoldersTest, FoldersOfEachMachineKind) {
  MachineProfile wow64;  // 32-bit setup program on a 64-bit Windows
  MachineProfile native64;
  // Each profile differs from the default only in the fields set here.
  native64.process_32bit = false;
  MachineProfile windows32;
  windows32.os_64bit = false;
  windows32.user_name = "Jo Ann";
  const struct {
    const char* machine;
    MachineProfile profile;
    int csidl;
    const char16_t* path;
  } cases[] = {
      {"wow64", wow64, CSIDL_PROGRAM_FILES, u"C:\\Program Files (x86)"},
      {"wow64", wow64, CSIDL_APPDATA, u"C:\\Users\\User\\AppData\\Roaming"},
      {"wow64", wow64, CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
      {"wow64", wow64, CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"},
      {"wow64", wow64, CSIDL_COMMON_PROGRAMS, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"wow64", wow64, CSIDL_SYSTEM, u"C:\\Windows\\System32"},
      {"wow64", wow64, CSIDL_PROFILE, u"C:\\Users\\User"},
      {"wow64", wow64, CSIDL_PERSONAL, u"C:\\Users\\User\\Documents"},
      {"wow64", wow64, CSIDL_DESKTOPDIRECTORY, u"C:\\Users\\User\\Desktop"},
      {"wow64", wow64, CSIDL_MYPICTURES, u"C:\\Users\\User\\Pictures"},
      {"64-bit process", native64, CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
      {"32-bit Windows", windows32, CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
      {"32-bit Windows", windows32, CSIDL_APPDATA, u"C:\\Users\\Jo Ann\\AppData\\Roaming"},
      {"32-bit Windows", windows32, CSIDL_MYMUSIC | CSIDL_FLAG_CREATE, u"C:\\Users\\Jo Ann\\Music"},
  };
  for (const auto& test : cases) {
    Provision(test.profile);
    EXPECT_EQ(FolderPath(test.csidl), test.path) << test.machine << ", CSIDL " << test.csidl;
    // GetFileAttributesW on the returned Windows path checks that it maps to a directory that was
    // actually created.
    EXPECT_EQ(GetFileAttributesW(test.path), FILE_ATTRIBUTE_DIRECTORY) << ToUtf8(test.path);
  }
}

TEST_F(KnownFoldersTest, MissingAndUnknownFolders) {
  Provision({});
  // With Videos removed, a plain lookup fails with E_FAIL. DONT_VERIFY returns the path without
  // creating it, and CREATE makes the folder.
  std::filesystem::remove_all(MachineRoot() / "c/Users/User/Videos");
  EXPECT_EQ(FolderPath(CSIDL_MYVIDEO, E_FAIL), u"");
  EXPECT_EQ(FolderPath(CSIDL_MYVIDEO | CSIDL_FLAG_DONT_VERIFY), u"C:\\Users\\User\\Videos");
  EXPECT_FALSE(std::filesystem::exists(MachineRoot() / "c/Users/User/Videos"));
  EXPECT_EQ(FolderPath(CSIDL_MYVIDEO | CSIDL_FLAG_CREATE), u"C:\\Users\\User\\Videos");
  EXPECT_TRUE(std::filesystem::is_directory(MachineRoot() / "c/Users/User/Videos"));

  // A virtual folder ID gives E_INVALIDARG rather than a path.
  EXPECT_EQ(FolderPath(CSIDL_DRIVES, E_INVALIDARG), u"") << "a virtual folder has no path";
  EXPECT_EQ(FolderPath(0x7F, E_INVALIDARG), u"");
  WCHAR buffer[MAX_PATH];
  // SHGetSpecialFolderPathW reports the same lookups as a BOOL.
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_COMMON_APPDATA, FALSE));
  EXPECT_EQ(std::u16string(buffer), u"C:\\ProgramData");
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_DRIVES, FALSE));
}

TEST(KnownFoldersWithoutRoot, Fail) {
  // A root that exists but was never provisioned makes even a common folder fail with E_FAIL.
  pv::testing::TempMachineRoot root;  // empty: never provisioned
  EXPECT_EQ(FolderPath(CSIDL_COMMON_APPDATA, E_FAIL), u"");
}

}  // namespace
}  // namespace pv::platform
