// The .reg text export, its tool, and what a fresh machine root's registry holds.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/advapi32/registry_export.h"
#include "platform/advapi32/registry_store.h"
#include "platform/advapi32/tests/registry_fixture.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

using RegistryExportTest = RegistryTest;

// A failing ASSERT here returns only from this helper, and the calling test goes on. The byte
// count comes from the vector, so an empty vector stores a zero-length value.
void Set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), 0);
}

// Fills HKCU\Software\Export with seven values of different types and two subkeys. With reversed
// set, the same writes run backwards, so the two export tests compare one content written in two
// orders against one expected text.
void WriteSample(bool reversed) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Export", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            0);
  // Holds the 40 bytes 0x00 to 0x27. That is long enough that the expected hex line wraps after 23
  // bytes (00 to 16) and continues with the remaining 17 after a backslash.
  std::vector<BYTE> counting(40);
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<BYTE>(i);
  // Each write is a lambda so the whole list can be reversed before running. "raw" is a REG_SZ
  // stored without a terminating zero, and "" writes the key's default value.
  std::vector<std::function<void()>> writes = {
      [&] { Set(key, u"zeta", REG_DWORD, {0x2a, 0, 0, 0}); },
      [&] { Set(key, u"", REG_SZ, SzBytes(u"Default \"quoted\" C:\\path \u00e9")); },
      [&] { Set(key, u"Alpha", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}); },
      [&] { Set(key, u"bin", REG_BINARY, counting); },
      [&] { Set(key, u"expand", REG_EXPAND_SZ, SzBytes(u"%x%")); },
      [&] { Set(key, u"raw", REG_SZ, {'a', 0, 'b', 0}); },
      [&] { Set(key, u"empty", REG_BINARY, {}); },
      [&] { ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Export\\b", u"v", u"1"), 0); },
      [&] { ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Export\\A", u"v", u"2"), 0); },
  };
  if (reversed) std::reverse(writes.begin(), writes.end());
  for (auto& write : writes) write();
  RegCloseKey(key);
}

// Lists the default value "@" first, then the other values and subkeys in name order, whatever
// order they were written in. A terminated REG_SZ prints as a quoted string with its quotes and
// backslashes escaped, while the unterminated "raw" prints as hex(1). REG_EXPAND_SZ prints as
// hex(2) including its two zero bytes, and REG_QWORD prints as hex(b). The DWORD prints as eight
// hex digits, so 0x2a becomes 0000002a, and every key block ends with a blank line.
constexpr const char* kSampleExport = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Export]
@="Default \"quoted\" C:\\path é"
"Alpha"=hex(b):05,00,00,00,00,00,00,00
"bin"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27
"empty"=hex:
"expand"=hex(2):25,00,78,00,25,00,00,00
"raw"=hex(1):61,00,62,00
"zeta"=dword:0000002a

[HKEY_CURRENT_USER\Software\Export\A]
"v"="2"

[HKEY_CURRENT_USER\Software\Export\b]
"v"="1"

)";

TEST_F(RegistryExportTest, RegeditSyntaxInAFixedOrder) {
  WriteSample(false);
  // The abbreviated hive and the differently cased path still resolve. The header shows the full
  // hive name and the stored casing.
  EXPECT_EQ(ExportRegistry(MachineRoot(), u"HKCU\\software\\EXPORT"), kSampleExport);
}

TEST_F(RegistryExportTest, TheSameContentExportsTheSameWhateverTheWriteOrder) {
  WriteSample(true);
  EXPECT_EQ(ExportRegistry(MachineRoot(), u"HKEY_CURRENT_USER\\Software\\Export"), kSampleExport);
}

TEST_F(RegistryExportTest, BadKeysAndRoots) {
  // Turns a RegistryError into its code and turns success into 0, so every case compares a status.
  auto code = [](const std::filesystem::path& root, std::u16string_view key) {
    try {
      ExportRegistry(root, key);
      return DWORD{0};
    } catch (const registry::RegistryError& e) {
      return e.code();
    }
  };
  EXPECT_EQ(code(MachineRoot(), u"HKLM\\SOFTWARE\\Missing"), ERROR_FILE_NOT_FOUND);
  // Exporting from HKCR is refused with ERROR_BAD_PATHNAME, not treated as a missing key.
  EXPECT_EQ(code(MachineRoot(), u"HKCR\\CLSID"), ERROR_BAD_PATHNAME);
  // With the subdirectory c of the machine root as the root, even a full export fails with
  // ERROR_REGISTRY_IO_FAILED.
  EXPECT_EQ(code(MachineRoot() / "c", u""), ERROR_REGISTRY_IO_FAILED);
}

// Runs the command through the shell and collects its stdout until EOF. The exit status comes from
// pclose. stderr is not captured, which is why the failing calls redirect it.
std::string RunCommand(const std::string& command, int* exit_code) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  *exit_code = WEXITSTATUS(pclose(pipe));
  return output;
}

TEST_F(RegistryExportTest, TheToolPrintsTheExport) {
  WriteSample(false);
  int exit_code = -1;
  const std::string tool = PV_REG_EXPORT;
  // The root and key are single-quoted for the shell so that the backslashes and any spaces reach
  // the tool unchanged.
  EXPECT_EQ(RunCommand(tool + " --root '" + MachineRoot().string() + "' 'HKCU\\Software\\Export'", &exit_code), kSampleExport);
  EXPECT_EQ(exit_code, 0);
  // PV_MACHINE_ROOT by default; everything without a key.
  const std::string all = RunCommand(tool, &exit_code);
  EXPECT_EQ(exit_code, 0);
  // The default-root output is the same as a full export of this fixture's root.
  EXPECT_EQ(all, ExportRegistry(MachineRoot()));
  // The full export includes the 32-bit view's WOW6432Node branch and the HKEY_USERS default
  // profile.
  EXPECT_NE(all.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion]"),
            std::string::npos);
  EXPECT_NE(all.find("[HKEY_USERS\\.DEFAULT]"), std::string::npos);
  // A missing key and a missing root both end with exit status 1.
  RunCommand(tool + " 'HKLM\\Missing' 2>/dev/null", &exit_code);
  EXPECT_EQ(exit_code, 1);
  RunCommand(tool + " --root /nonexistent 2>/dev/null", &exit_code);
  EXPECT_EQ(exit_code, 1);
}

// Holds one expected string value. view is the flag passed to ReadString, where 0 means the
// process's own view.
struct ProvisionedValue {
  HKEY root;
  const char16_t* path;
  const char16_t* name;
  REGSAM view;
  const char16_t* expected;
};

// The fixture's process is 32-bit on a 64-bit OS, so view 0 behaves like the 32-bit view. That is
// why ProgramFilesDir reads the (x86) folder with 0 but not with the 64-bit flag.
TEST_F(RegistryExportTest, AFreshMachineHasTheDefaultKeys) {
  constexpr REGSAM k32 = KEY_WOW64_32KEY, k64 = KEY_WOW64_64KEY;
  const char16_t* nt = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  const char16_t* current = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  const std::vector<ProvisionedValue> cases = {
      {HKEY_LOCAL_MACHINE, nt, u"ProductName", k32, u"Windows 10 Pro"},
      {HKEY_LOCAL_MACHINE, nt, u"ProductName", k64, u"Windows 10 Pro"},
      {HKEY_LOCAL_MACHINE, nt, u"CurrentBuild", 0, u"19045"},
      {HKEY_LOCAL_MACHINE, nt, u"EditionID", k64, u"Professional"},
      {HKEY_LOCAL_MACHINE, current, u"ProgramFilesDir", 0, u"C:\\Program Files (x86)"},
      {HKEY_LOCAL_MACHINE, current, u"ProgramFilesDir", k64, u"C:\\Program Files"},
      {HKEY_LOCAL_MACHINE, current, u"ProgramW6432Dir", k32, u"C:\\Program Files"},
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", 0, u"9.11.19045.0"},
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", k64, u"9.11.19045.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadString(c.root, c.path, c.name, c.view), c.expected) << ToUtf8(c.name);
  }
  // Provisioning creates the default keys only, so a third-party application's key is absent.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", k32));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Mozilla\\Mozilla Firefox"));

  HKEY internet = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                          KEY_READ, &internet),
            0);
  // value starts at 1, so reading 0 proves the query wrote it. size is the 4 bytes of a DWORD.
  DWORD type = 0, value = 1, size = 4;
  EXPECT_EQ(RegQueryValueExW(internet, u"ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), 0);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 0u);
  RegCloseKey(internet);
}

// Provisioning runs again over an existing registry. It must neither reset a changed default nor
// remove a key the user added.
TEST_F(RegistryExportTest, ProvisioningAgainKeepsWhatIsThere) {
  const char16_t* nt = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, nt, u"ProductName", u"Changed"), 0);
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Mine", u"v", u"x"), 0);
  ProvisionRegistry(MachineRoot(), profile_);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, nt, u"ProductName"), u"Changed");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Mine", u"v"), u"x");
}

// Uses its own temporary root and profile, with folders provisioned before the registry, as the
// fixture does. ProductName joins the version name and edition, CurrentVersion joins major and
// minor, and a 32-bit OS gets no WOW6432Node and a ProgramFilesDir without (x86).
TEST(RegistryProvision, A32BitWindows7) {
  pv::testing::TempMachineRoot root;
  MachineProfile profile;
  profile.major_version = 6;
  profile.minor_version = 1;
  profile.build_number = 7601;
  profile.service_pack = "Service Pack 1";
  profile.edition = "Ultimate";
  profile.os_64bit = false;
  ProvisionMachineFolders(root.Path(), profile);
  ProvisionRegistry(root.Path(), profile);
  const char16_t* nt = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, nt, u"ProductName"), u"Windows 7 Ultimate");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, nt, u"CurrentVersion"), u"6.1");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, nt, u"CSDVersion"), u"Service Pack 1");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node"));
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir"),
            u"C:\\Program Files");
}

}  // namespace
}  // namespace pv::platform
