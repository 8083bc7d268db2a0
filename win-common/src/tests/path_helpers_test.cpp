/*
 * Tests PathHelpers against the running test program, kernel32 and a copied probe program. The
 * probe is copied to a chosen place under the machine's C: folder and run through a shell; its two
 * output lines give the module path and folder as seen from there. This covers a long path and a
 * program on a drive root. A bogus module handle must raise a plain Exception. The temporary
 * folder is the user's Temp with a trailing separator, or empty without a profile.
 */
#include "win-common/src/path_helpers.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "win-common/src/tests/machine_fixture.h"
#include "win-common/src/win_exception.h"

namespace WinCommon {
namespace {

namespace fs = std::filesystem;

class PathHelpersTest : public Testing::MachineTest {
 protected:
  // Copies the probe program to `place` and runs it: its module path and folder.
  std::pair<std::string, std::string> RunProbeAt(const fs::path& place) {
    fs::create_directories(place.parent_path());
    fs::copy_file(PV_MODULE_PATH_PROBE, place);
    std::string output;
    // The path is wrapped in single quotes so the shell keeps any spaces in it.
    if (FILE* pipe = popen(("'" + place.string() + "'").c_str(), "r")) {
      char buffer[4096];
      while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
      EXPECT_EQ(pclose(pipe), 0);
    }
    const auto end = output.find('\n');
    if (end == std::string::npos) return {output, ""};
    // The folder starts after the first newline and drops the last character, the trailing
    // newline: "a\nb\n" gives "a" and "b".
    return {output.substr(0, end), output.substr(end + 1, output.size() - end - 2)};
  }
};

TEST_F(PathHelpersTest, TheProgramAndASystemLibrary) {
  const auto self = pv::platform::ToWindowsPath(fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(PathHelpers::GetModuleFilePath(nullptr), self);
  EXPECT_EQ(PathHelpers::GetModuleFilePath(GetModuleHandleW(nullptr)), self);
  EXPECT_EQ(PathHelpers::GetModuleFolderPath(nullptr), self.substr(0, self.rfind(u'\\')));

  const HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
  EXPECT_EQ(PathHelpers::GetModuleFilePath(kernel32), u"C:\\Windows\\System32\\kernel32.dll");
  EXPECT_EQ(PathHelpers::GetModuleFolderPath(kernel32), u"C:\\Windows\\System32");
}

TEST_F(PathHelpersTest, AModuleThatIsNotLoadedFails) {
  char somewhere = 0;
  // The address of a local char is no loaded module's handle.
  const auto notAModule = reinterpret_cast<HMODULE>(&somewhere);
  try {
    PathHelpers::GetModuleFilePath(notAModule);
    FAIL() << "no exception";
  } catch (const WinException&) {
    FAIL() << "the failure carries no Windows code";
  } catch (const Exception& e) {
    EXPECT_EQ(GetErrorMessage(e), "PathHelpers::GetModuleFileName failed");
  }
  EXPECT_THROW(PathHelpers::GetModuleFolderPath(notAModule), Exception);
}

TEST_F(PathHelpersTest, APathLongerThanTheFirstBufferComesBackWhole) {
  // Three folders of 200 characters: the name needs the third buffer size (780).
  fs::path place = MachineRoot() / "c";
  std::string expected = "C:";
  for (char c : {'a', 'b', 'c'}) {
    const std::string folder(200, c);
    place /= folder;
    expected += "\\" + folder;
  }
  place /= "setup.exe";
  const auto [file, folder] = RunProbeAt(place);
  EXPECT_EQ(file, expected + "\\setup.exe");
  // 2 for "C:", 201 for each separator and folder, and 10 for "\setup.exe", which makes 615
  // characters.
  EXPECT_EQ(file.size(), 2 + 3 * 201 + 10u);
  EXPECT_EQ(folder, expected);
}

// The folder of a file on the root is "C:\", not "C:".
TEST_F(PathHelpersTest, AProgramOnADriveRootKeepsTheSeparator) {
  const auto [file, folder] = RunProbeAt(MachineRoot() / "c" / "setup.exe");
  EXPECT_EQ(file, "C:\\setup.exe");
  EXPECT_EQ(folder, "C:\\");
}

}  // namespace
}  // namespace WinCommon

namespace WinCommon {
namespace {

using TempFolderPathTest = Testing::MachineTest;

TEST_F(TempFolderPathTest, TheUsersTemporaryFolderWithItsSeparator) {
  EXPECT_EQ(PathHelpers::GetTempFolderPath(), u"C:\\Users\\User\\AppData\\Local\\Temp\\");
}

TEST(TempFolderPathWithoutMachine, IsEmpty) {
  pv::testing::TempMachineRoot root;  // a root without a profile: the system has no temporary folder
  EXPECT_EQ(PathHelpers::GetTempFolderPath(), u"");
}

}  // namespace
}  // namespace WinCommon
