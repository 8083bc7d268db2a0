// The lazy imports and the system facts answered by the platform layer on a provisioned
// machine root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/foundation/platform_library_provider.h"
#include "engine/foundation/system_info.h"
#include "engine/foundation/system_paths.h"
#include "platform/include/kernel32.h"
#include "platform/include/ntdll.h"
#include "platform/machine/profile.h"
#include "platform/provision/testing/provisioned_machine.h"

namespace {

// Builds a u16string from the engine string's view so it compares with literals.
std::u16string u(const tool::ustring& s) { return std::u16string(s.view()); }

class PlatformSystem : public pv::testing::ProvisionedMachineTest {
protected:
  // Each test starts with no cached libraries and the platform provider installed, so no
  // resolution can reuse a module loaded by an earlier test. TearDown removes the provider and
  // clears the cache again.
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    mswin::reset_loaded_libraries();
    mswin::install_platform_library_provider();
  }
  void TearDown() override {
    mswin::set_system_library_provider(nullptr);
    mswin::reset_loaded_libraries();
    ProvisionedMachineTest::TearDown();
  }
};

TEST_F(PlatformSystem, FunctionsThePlatformProvidesResolveAndWork) {
  // func_proxy names a module and an export; resolve loads and looks them up when asked, and
  // function() returns the pointer to call. The count must be no lower than the one read just
  // before.
  mswin::func_proxy<ULONGLONG (*)()> ticks(u"kernel32.dll", "GetTickCount64");
  ASSERT_TRUE(ticks.resolve());
  const ULONGLONG before = GetTickCount64();
  EXPECT_GE(ticks.function()(), before);

  pv::platform::MachineProfile profile;
  profile.major_version = 6, profile.minor_version = 1, profile.build_number = 7601;
  profile.service_pack_major = 1, profile.service_pack = "Service Pack 1";
  // Reprovision rebuilds the machine from the profile, and RtlGetVersion then reports the
  // profile's build number.
  Reprovision(profile);
  mswin::func_proxy<NTSTATUS (*)(OSVERSIONINFOW*)> get_version(u"ntdll.dll", "RtlGetVersion");
  ASSERT_TRUE(get_version.resolve());
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_EQ(get_version.function()(&info), STATUS_SUCCESS);
  EXPECT_EQ(info.dwBuildNumber, 7601u);
  // The version code comes from the same profile: 6.1 with service pack 1.
  EXPECT_EQ(mswin::os_version(), 0x131);
  // Only kernel32 and ntdll were loaded through proxies after SetUp cleared the cache, hence 2.
  EXPECT_EQ(mswin::loaded_library_count(), 2);
}

TEST_F(PlatformSystem, MissingFunctionsTurnTheirFeaturesOff) {
  // An export the platform lacks makes resolve return false, and the module handle stays null.
  mswin::func_proxy<UINT (*)()> dpi(u"user32.dll", "GetDpiForSystem");
  EXPECT_FALSE(dpi.resolve());
  EXPECT_EQ(dpi.module(), nullptr);
  mswin::func_proxy<long (*)()> frame(u"dwmapi.dll", "DwmExtendFrameIntoClientArea");
  EXPECT_FALSE(frame.resolve());
  // Without the DNS name function the plain name answers; without the user-name and
  // Downloads functions those facts are empty rather than guessed.
  EXPECT_EQ(u(tool::computer_name(true)), u"PARVANTEL-PC");
  EXPECT_EQ(u(tool::user_name()), u"");
  EXPECT_EQ(u(tool::special_folder(tool::folder_kind("downloads"))), u"");
  // No shell execution in the platform: opening fails instead of pretending.
  EXPECT_FALSE(mswin::shell_open(u"https://example.test/"));
}

TEST_F(PlatformSystem, WithoutAMachineTheSystemFolderIsUnknownAndEverythingIsMissing) {
  // Removing System32 from the machine root leaves no system folder, so even kernel32's export
  // cannot be resolved.
  std::filesystem::remove_all(MachineRoot() / "c" / "Windows" / "System32");
  mswin::func_proxy<ULONGLONG (*)()> ticks(u"kernel32.dll", "GetTickCount64");
  EXPECT_FALSE(ticks.resolve());
}

TEST_F(PlatformSystem, NamesAndFoldersComeFromTheProfile) {
  pv::platform::MachineProfile profile;
  profile.computer_name = "BUILD-07";
  profile.user_name = "Ada";
  Reprovision(profile);
  // The profile's computer name comes back whether or not the DNS form is asked for, and user
  // folders are built under C:\Users plus the profile's user name.
  EXPECT_EQ(u(tool::computer_name()), u"BUILD-07");
  EXPECT_EQ(u(tool::computer_name(true)), u"BUILD-07");
  struct row {
    const char* name;
    const char16_t* folder;
  };
  const row rows[] = {
      {"applications", u"C:\\Program Files (x86)"},  // as the 32-bit setup program sees it
      {"appdata", u"C:\\Users\\Ada\\AppData\\Roaming"},
      {"USER_HOME", u"C:\\Users\\Ada"},
      {"desktop", u"C:\\Users\\Ada\\Desktop"},
      {"documents", u"C:\\Users\\Ada\\Documents"},
      {"music", u"C:\\Users\\Ada\\Music"},
      {"videos", u"C:\\Users\\Ada\\Videos"},
      {"pictures", u"C:\\Users\\Ada\\Pictures"},
      {"root", u""},  // "this computer" has no folder path
      {"Home", u""},  // names are case-sensitive: kind 0, the namespace root
  };
  // folder_kind maps each name to a kind, and special_folder returns that kind's path or an empty
  // string.
  for (const row& r : rows)
    EXPECT_EQ(u(tool::special_folder(tool::folder_kind(tool::chars::from_cstr(r.name)))), r.folder) << r.name;
}

TEST_F(PlatformSystem, ModuleFolderIsTheProgramsWindowsFolder) {
  // The expected folder is the running test binary's Linux folder rewritten on drive Z: with
  // backslashes and a trailing backslash; for example, /opt/t becomes Z:\opt\t\. Bytes are widened
  // one at a time, which matches only ASCII paths.
  std::string linux_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  std::u16string expected = u"Z:";
  for (char c : linux_folder) expected.push_back(c == '/' ? u'\\' : char16_t(static_cast<unsigned char>(c)));
  expected += u"\\";
  EXPECT_EQ(u(tool::module_folder()), expected);
  // A relative name given as the second argument is appended after that trailing backslash.
  EXPECT_EQ(u(tool::module_folder(nullptr, u"ui\\main.htm")), expected + u"ui\\main.htm");
  // A handle that names no module has no folder.
  int not_a_module = 0;
  EXPECT_EQ(u(tool::module_folder(&not_a_module)), u"");
}

TEST_F(PlatformSystem, FullPathResolvesAgainstTheCurrentFolder) {
  // The current folder is changed only for the two calls and restored before any check, so a
  // failing expectation cannot leave it moved.
  const auto previous = std::filesystem::current_path();
  const auto users = MachineRoot() / "c" / "Users";
  std::filesystem::current_path(users);
  const std::u16string relative = u(tool::full_path(tool::wchars(u"Ada\\.\\x\\..\\notes.txt")));
  const std::u16string dotted = u(tool::full_path(tool::wchars(u"..\\Windows")));
  std::filesystem::current_path(previous);
  // full_path folds . and .. segments and writes forward slashes. A .. above the drive root is
  // dropped, so C:\..\..\x gives C:/x.
  EXPECT_EQ(relative, u"C:/Users/Ada/notes.txt");
  EXPECT_EQ(dotted, u"C:/Windows");
  EXPECT_EQ(u(tool::full_path(tool::wchars(u"C:\\a\\.\\b\\..\\c.txt"))), u"C:/a/c.txt");
  EXPECT_EQ(u(tool::full_path(tool::wchars(u"C:\\..\\..\\x"))), u"C:/x");
}

}  // namespace
