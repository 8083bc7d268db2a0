// A product's life on the machine: install, queries, feature changes, repair and removal
// through the Msi* functions and msiexec.exe, checked in the file system, the registry
// and the installed-products database.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/open_files.h"
#include "platform/kernel32/restart_file_operations.h"
#include "platform/msi/tests/installer_machine.h"
#include "platform/shell32/link_file.h"

namespace pv::platform::testing {
namespace {

// Product code that the 64-bit main package at 9.1.59.3267 registers. The tests use it for API
// queries and for removal through msiexec.
constexpr char16_t kMainX64[] = u"{620AE64F-B4C3-46EA-877D-7F710EB7F15D}";
// Ends with a backslash because the registered install location is compared to it exactly, and
// file paths are built by appending names to it.
constexpr char16_t kFolder[] = u"C:\\Program Files\\Parvantel Test\\";
// Holds one value per installed feature. An absent value means the feature is not installed.
constexpr char16_t kFeaturesKey[] = u"Software\\PDF Parvantel 9\\Features";

class InstallLifecycleTest : public InstallerTest {
 protected:
  // Runs a command line on the machine and returns msiexec's exit code.
  DWORD RunMsiexec(const std::u16string& arguments) {
    // The quoted image path followed by the arguments as given. CreateProcessW needs a writable
    // buffer, which is why command.data() is taken from a non-const string.
    std::u16string command = u"\"C:\\Windows\\System32\\msiexec.exe\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Waits without a time limit, so an msiexec that never exits hangs the test.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return exit_code;
  }

  // The last argument selects the 64-bit registry view, which is where the x64 package writes. The
  // first test shows this with the Version value.
  std::optional<std::u16string> Feature(const std::u16string& name) { return RegistryValue(kFeaturesKey, name, true); }
};

TEST_F(InstallLifecycleTest, InstallQueryChangeRepairRemove) {
  // INSTALL_FOLDER overrides the target, and ADDLOCAL picks two features, whose parent must come
  // along. ARPSYSTEMCOMPONENT and MSIRESTARTMANAGERCONTROL must later appear among the stored
  // properties of the product's record.
  const std::u16string properties = u"INSTALL_FOLDER=\"" + std::u16string(kFolder) +
                                    u"\" ADDLOCAL=convert_feature,word_feature ARPSYSTEMCOMPONENT=1 "
                                    u"MSIRESTARTMANAGERCONTROL=\"0\" REBOOT=ReallySuppres";
  ASSERT_EQ(MsiInstallProductW(Package(MainPackage("9.1.59.3267", true)).c_str(), properties.c_str()), ERROR_SUCCESS);

  // Files: in the target folder, the program image executable.
  const std::u16string program = std::u16string(kFolder) + u"parvantel.exe";
  // The fixture executable contains its version string, so finding it proves the file came from
  // the right package.
  EXPECT_NE(ReadFile(program).find("9.1.59.3267"), std::string::npos);
  struct stat info{};
  ASSERT_EQ(stat(Linux(program).c_str(), &info), 0);
  // An installed executable must get the owner execute bit on the host file system.
  EXPECT_TRUE(info.st_mode & S_IXUSR);

  // Registry: the 64-bit view, the chosen features and their parents only.
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9", u"Version", true), u"9.1.59.3267");
  EXPECT_EQ(Feature(u"convert_feature"), u"1");
  EXPECT_EQ(Feature(u"word_feature"), u"1");
  EXPECT_EQ(Feature(u"msoffice_feature"), u"1");  // parent of word_feature
  // excel_feature shares the parent but was not requested, so it has no value.
  EXPECT_EQ(Feature(u"excel_feature"), std::nullopt);
  // Nothing is written to the 32-bit view.
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9", u"Version", false), std::nullopt);

  // Registration through the API.
  char16_t code[39];
  // Index 0 holds the only product. After removal, the same index must answer ERROR_NO_MORE_ITEMS.
  ASSERT_EQ(MsiEnumProductsW(0, code), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(code), kMainX64);
  EXPECT_EQ(MsiQueryFeatureStateW(kMainX64, u"word_feature"), INSTALLSTATE_LOCAL);
  EXPECT_EQ(MsiQueryFeatureStateW(kMainX64, u"excel_feature"), INSTALLSTATE_ABSENT);
  char16_t version[32];
  DWORD size = 32;
  ASSERT_EQ(MsiGetProductInfoW(kMainX64, INSTALLPROPERTY_VERSIONSTRING, version, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(version), u"9.1.59.3267");
  // The record from the installed-products database gives the install location, the cached
  // package, the stored properties and the shortcuts. It is kept past the uninstall to check that
  // these paths are gone.
  const auto record = Product(kMainX64);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->install_location, kFolder);
  // The cached copy of the package must exist as a regular file, and removal must delete it later.
  EXPECT_TRUE(std::filesystem::is_regular_file(Linux(record->local_package)));
  const auto has = [&](const std::u16string& name, const std::u16string& value) {
    return std::find(record->properties.begin(), record->properties.end(), std::pair(name, value)) !=
           record->properties.end();
  };
  EXPECT_TRUE(has(u"INSTALL_FOLDER", kFolder));
  EXPECT_TRUE(has(u"ARPSYSTEMCOMPONENT", u"1"));
  EXPECT_TRUE(has(u"MSIRESTARTMANAGERCONTROL", u"0"));
  ASSERT_EQ(record->shortcuts.size(), 1u);
  EXPECT_EQ(record->shortcuts[0].path,
            u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\PDF Parvantel 9.lnk");
  EXPECT_EQ(record->shortcuts[0].target, program);
  const auto link = pv::platform::ReadLinkFile(Linux(record->shortcuts[0].path));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, program);

  // Feature queries and changes on the opened product.
  MSIHANDLE product = 0;
  ASSERT_EQ(MsiOpenProductW(kMainX64, &product), ERROR_SUCCESS);
  // Seeded with 99 so the next check proves that the call wrote zero, rather than leaving the
  // variable untouched.
  DWORD attributes = 99;
  EXPECT_EQ(MsiGetFeatureInfoW(product, u"excel_feature", &attributes, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(attributes, 0u);
  EXPECT_EQ(MsiGetFeatureInfoW(product, u"no_such_feature", &attributes, nullptr, nullptr, nullptr, nullptr),
            ERROR_UNKNOWN_FEATURE);
  EXPECT_EQ(MsiCloseHandle(product), ERROR_SUCCESS);
  // A well-formed code that is not registered gives ERROR_UNKNOWN_PRODUCT.
  EXPECT_EQ(MsiOpenProductW(u"{00000000-0000-0000-0000-000000000001}", &product), ERROR_UNKNOWN_PRODUCT);

  // Turns off the UI for the feature changes that follow.
  MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  // Adding a feature later must write its registry value and change its queried state.
  ASSERT_EQ(MsiConfigureFeatureW(kMainX64, u"excel_feature", INSTALLSTATE_LOCAL), ERROR_SUCCESS);
  EXPECT_EQ(Feature(u"excel_feature"), u"1");
  EXPECT_EQ(MsiQueryFeatureStateW(kMainX64, u"excel_feature"), INSTALLSTATE_LOCAL);
  // Removing a feature takes its children along.
  ASSERT_EQ(MsiConfigureFeatureW(kMainX64, u"msoffice_feature", INSTALLSTATE_ABSENT), ERROR_SUCCESS);
  EXPECT_EQ(Feature(u"msoffice_feature"), std::nullopt);
  EXPECT_EQ(Feature(u"word_feature"), std::nullopt);
  EXPECT_EQ(Feature(u"excel_feature"), std::nullopt);
  // convert_feature lies outside the removed subtree and stays.
  EXPECT_EQ(Feature(u"convert_feature"), u"1");
  EXPECT_EQ(MsiQueryFeatureStateW(kMainX64, u"word_feature"), INSTALLSTATE_ABSENT);
  // An unknown feature name is refused with ERROR_UNKNOWN_FEATURE.
  EXPECT_EQ(MsiConfigureFeatureW(kMainX64, u"no_such_feature", INSTALLSTATE_LOCAL), ERROR_UNKNOWN_FEATURE);
  // The folder chosen at install stays the product's folder.
  EXPECT_TRUE(std::filesystem::exists(Linux(program)));

  // Repair restores a missing file and a changed one.
  const std::u16string log = u"C:\\Windows\\Temp\\repair.log";
  // One command line serves both repairs and, after removal, the refused repair. Its log is
  // checked for the InstallFiles action.
  const std::u16string repair = u"/quiet /norestart /fp \"" + Package(MainPackage("9.1.59.3267", true)) +
                                u"\" MSIRESTARTMANAGERCONTROL=0 MSIRMSHUTDOWN=2 /lvmewuiarc \"" + log + u"\"";
  // First repair case: the file is missing.
  std::filesystem::remove(Linux(program));
  EXPECT_EQ(RunMsiexec(repair), ERROR_SUCCESS);
  EXPECT_NE(ReadFile(program).find("9.1.59.3267"), std::string::npos);
  // Second case: the file exists but with other content, and repair must overwrite it.
  std::ofstream(Linux(program)) << "changed";
  EXPECT_EQ(RunMsiexec(repair), ERROR_SUCCESS);
  EXPECT_NE(ReadFile(program).find("9.1.59.3267"), std::string::npos);
  EXPECT_NE(ReadFile(log).find("InstallFiles"), std::string::npos);

  // Removal.
  const std::u16string uninstall =
      u"/quiet /norestart /uninstall " + std::u16string(kMainX64) + u" MSIRESTARTMANAGERCONTROL=0 MSIRMSHUTDOWN=2";
  // Removal must take the folder, the cached package, the shortcut, the registry values and the
  // registration.
  EXPECT_EQ(RunMsiexec(uninstall), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(Linux(kFolder)));
  EXPECT_FALSE(std::filesystem::exists(Linux(record->local_package)));
  EXPECT_FALSE(std::filesystem::exists(Linux(record->shortcuts[0].path)));
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9", u"Version", true), std::nullopt);
  EXPECT_EQ(Feature(u"convert_feature"), std::nullopt);
  // Index 0 now finds nothing, so no product remains.
  EXPECT_EQ(MsiEnumProductsW(0, code), ERROR_NO_MORE_ITEMS);
  EXPECT_FALSE(Product(kMainX64));

  // What is not there cannot be removed or repaired.
  EXPECT_EQ(RunMsiexec(uninstall), ERROR_UNKNOWN_PRODUCT);
  EXPECT_EQ(RunMsiexec(repair), ERROR_UNKNOWN_PRODUCT);
  // An unknown switch is refused as a command-line error.
  EXPECT_EQ(RunMsiexec(u"/quiet /bogus"), ERROR_INVALID_COMMAND_LINE);
}

// Installs the older 32-bit main package and then the newer one, which share an upgrade code. The
// newer install must remove the older product, its registration and its cached package, leaving
// one related product.
TEST_F(InstallLifecycleTest, MajorUpgradeByUpgradeCodeReplacesTheOlderProduct) {
  ASSERT_EQ(MsiInstallProductW(Package(MainPackage("9.0.48.2990", false)).c_str(), nullptr), ERROR_SUCCESS);
  // Product code of the older package. The record is kept to check afterwards that its cached
  // package was deleted.
  const auto old_product = Product(u"{55CBF4E9-CB79-4645-8944-A025FBE9BE45}");
  ASSERT_TRUE(old_product);
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9", u"Version", false), u"9.0.48.2990");

  ASSERT_EQ(MsiInstallProductW(Package(MainPackage("9.1.59.3267", false)).c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_FALSE(Product(u"{55CBF4E9-CB79-4645-8944-A025FBE9BE45}"));
  EXPECT_TRUE(Product(u"{54EF4413-508A-4F16-AB4C-3CBD784030A0}"));
  EXPECT_FALSE(std::filesystem::exists(Linux(old_product->local_package)));
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9", u"Version", false), u"9.1.59.3267");
  EXPECT_NE(ReadFile(u"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe").find("9.1.59.3267"),
            std::string::npos);
  char16_t related[39];
  // Index 0 gives the newer product, and index 1 gives ERROR_NO_MORE_ITEMS, so exactly one product
  // carries this upgrade code.
  ASSERT_EQ(MsiEnumRelatedProductsW(u"{5B32681B-8990-44C8-9FCA-3DE548A42135}", 0, 0, related), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(related), u"{54EF4413-508A-4F16-AB4C-3CBD784030A0}");
  EXPECT_EQ(MsiEnumRelatedProductsW(u"{5B32681B-8990-44C8-9FCA-3DE548A42135}", 0, 1, related), ERROR_NO_MORE_ITEMS);
}

// The edit module installs into a modules subfolder of the main product's folder. Removing it
// deletes that subfolder and its registry value, but keeps the main program and the Version value.
TEST_F(InstallLifecycleTest, ModulesShareTheFolderOfTheMainProduct) {
  ASSERT_EQ(MsiInstallProductW(Package(MainPackage("9.1.59.3267", false)).c_str(), nullptr), ERROR_SUCCESS);
  ASSERT_EQ(MsiInstallProductW(Package(EditPackage("9.1.59.3267", false)).c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(Linux(u"C:\\Program Files (x86)\\PDF Parvantel 9\\modules\\edit.dll")));
  // Removes the edit module by its product code.
  EXPECT_EQ(RunMsiexec(u"/quiet /norestart /uninstall {60D7E93B-4821-4064-B189-901F2DDB6D23}"), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(Linux(u"C:\\Program Files (x86)\\PDF Parvantel 9\\modules")));
  EXPECT_TRUE(std::filesystem::exists(Linux(u"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe")));
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9\\Modules", u"edit", false), std::nullopt);
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9", u"Version", false), u"9.1.59.3267");
}

TEST_F(InstallLifecycleTest, ARunningProgramIsRemovedAtTheNextRestart) {
  ASSERT_EQ(MsiInstallProductW(Package(MainPackage("9.1.59.3267", false)).c_str(), nullptr), ERROR_SUCCESS);
  const std::u16string program = u"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe";
  // Registers this test process as running the installed executable, so replacing or deleting that
  // file must wait for a restart.
  ASSERT_TRUE(RegisterRunningImage(Linux(program), getpid()));

  // Repair with the file changed: the new one waits beside it for the restart.
  std::ofstream(Linux(program)) << "changed";
  const std::u16string repair = u"/quiet /norestart /fp \"" + Package(MainPackage("9.1.59.3267", false)) + u"\"";
  // A repair that cannot replace an image in use returns ERROR_SUCCESS_REBOOT_REQUIRED and leaves
  // the old content in place.
  EXPECT_EQ(RunMsiexec(repair), ERROR_SUCCESS_REBOOT_REQUIRED);
  EXPECT_EQ(ReadFile(program), "changed");
  // The new copy waits beside the program under a .new suffix and is queued to replace it.
  const std::vector<RestartFileOperation> replace = {{program + u".new", program}};
  EXPECT_EQ(RestartFileOperations(), replace);

  // Removal also needs a restart, but the registration and the registry value go at once. Only the
  // file stays.
  EXPECT_EQ(RunMsiexec(u"/quiet /norestart /uninstall {54EF4413-508A-4F16-AB4C-3CBD784030A0}"),
            ERROR_SUCCESS_REBOOT_REQUIRED);
  EXPECT_TRUE(std::filesystem::exists(Linux(program)));
  EXPECT_FALSE(Product(u"{54EF4413-508A-4F16-AB4C-3CBD784030A0}"));
  EXPECT_EQ(RegistryValue(u"Software\\PDF Parvantel 9", u"Version", false), std::nullopt);
  // At the restart the new file first takes the program's place, then goes with it.
  const std::vector<RestartFileOperation> queued = {{program + u".new", program}, {program, std::nullopt}};
  // The delete is queued after the pending replace, and the comparison checks that order.
  EXPECT_EQ(RestartFileOperations(), queued);
}

}  // namespace
}  // namespace pv::platform::testing
