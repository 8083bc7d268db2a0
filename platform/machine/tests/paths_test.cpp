/*
 * Tests path mapping both ways against a freshly provisioned machine root that also holds one
 * installed program, covering case matching, prefixes, dot folding, unmapped drives and relative
 * paths.
 */
#include "platform/machine/paths.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/machine/provision.h"
#include "platform/machine/text.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

class PathsTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    // A mixed-case folder and file give the case-insensitive lookups an existing spelling to find.
    std::filesystem::create_directories(MachineRoot() / "c/Program Files (x86)/PDF Parvantel 9");
    std::ofstream(MachineRoot() / "c/Program Files (x86)/PDF Parvantel 9/Parvantel.exe") << "x";
  }
};

TEST_F(PathsTest, MapsWindowsPathsIntoTheRoot) {
  const auto c = MachineRoot() / "c";
  const struct {
    std::u16string windows;
    std::filesystem::path linux_path;
  } cases[] = {
      {u"C:\\Windows\\System32", c / "Windows/System32"},
      {u"c:/windows/SYSTEM32/", c / "Windows/System32"},
      {u"C:\\PROGRAM FILES (X86)\\pdf parvantel 9\\PARVANTEL.EXE", c / "Program Files (x86)/PDF Parvantel 9/Parvantel.exe"},
      {u"\\\\?\\C:\\Windows\\Temp", c / "Windows/Temp"},
      {u"C:\\Windows\\System32\\..\\.\\Temp", c / "Windows/Temp"},
      {u"C:\\..\\..\\Windows", c / "Windows"},
      {u"C:\\", c},
      {u"C:", c},
      // Missing components keep their spelling; existing parents are still matched.
      {u"C:\\windows\\New Folder\\Sub", c / "Windows/New Folder/Sub"},
      {u"Z:\\", "/"},
      {u"z:\\TMP", "/tmp"},
  };
  for (const auto& test : cases) {
    const auto mapped = ToLinuxPath(test.windows);
    ASSERT_TRUE(mapped.has_value()) << ToUtf8(test.windows);
    EXPECT_EQ(*mapped, test.linux_path) << ToUtf8(test.windows);
  }
}

TEST_F(PathsTest, PathsThatNameNoPlaceOnThisMachine) {
  for (const std::u16string path : {u"", u"D:\\data", u"\\\\server\\share\\x", u"\\\\?\\"}) {
    EXPECT_FALSE(ToLinuxPath(path).has_value()) << ToUtf8(path);
  }
}

TEST_F(PathsTest, RelativePathsStartAtTheCurrentDirectory) {
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(MachineRoot() / "c/Windows");
  const auto relative = ToLinuxPath(u"system32\\drivers");
  const auto rooted = ToLinuxPath(u"\\ProgramData");
  // Restored before the checks so later tests do not run in the changed directory.
  std::filesystem::current_path(saved);
  // system32 matches the existing System32, while drivers does not exist and keeps its spelling.
  EXPECT_EQ(relative, MachineRoot() / "c/Windows/System32/drivers");
  EXPECT_EQ(rooted, MachineRoot() / "c/ProgramData");
}

TEST_F(PathsTest, WindowsPathsOfLinuxPaths) {
  EXPECT_EQ(ToWindowsPath(MachineRoot() / "c/Program Files (x86)/PDF Parvantel 9"),
            u"C:\\Program Files (x86)\\PDF Parvantel 9");
  EXPECT_EQ(ToWindowsPath(MachineRoot() / "c"), u"C:\\");
  EXPECT_EQ(ToWindowsPath("/usr/bin/python3"), u"Z:\\usr\\bin\\python3");
  EXPECT_EQ(ToWindowsPath("/"), u"Z:\\");
  // machine.json lies in the root, outside the c folder, so it is on Z:.
  EXPECT_EQ(ToWindowsPath(MachineRoot() / "machine.json").substr(0, 3), u"Z:\\");
  // Round trip.
  const std::u16string windows = u"C:\\Users\\User\\AppData\\Local\\Temp";
  // Every component exists in the provisioned tree with this case, so the round trip gives back
  // the same text.
  EXPECT_EQ(ToWindowsPath(*ToLinuxPath(windows)), windows);
}

}  // namespace
}  // namespace pv::platform
