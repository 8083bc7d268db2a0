// The application's file-type registration, estimated size and companion service.

#include <gtest/gtest.h>

#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/features/tests/FeatureMakerTest.h"
#include "Installer/src/installer/options/IOptions.h"
#include "platform/advapi32/services_provision.h"
#include "platform/advapi32/services_table.h"
#include "Support/src/utilities-lib/service_wrapper.h"
#include "platform/machine/clock.h"
#include "platform/include/advapi32.h"
#include "platform/include/shell32.h"
#include "platform/shell32/shell_records.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

using pv::testing::ExpectLog;

// Adds helpers that write and probe keys under HKEY_CLASSES_ROOT of the provisioned machine
// directly through the registry API.
class RegistrationTest : public Testing::FeatureMakerTest {
 protected:
  static void CreateKey(const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Builds a ProgID with open and print verbs, a DefaultIcon key and an AppUserModelID value, plus
  // an unrelated .pdf extension key that must survive.
  static void RegisterProgId() {
    CreateKey(u"PDF Parvantel 9\\shell\\open\\command");
    CreateKey(u"PDF Parvantel 9\\shell\\print\\command");
    CreateKey(u"PDF Parvantel 9\\DefaultIcon");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"PDF Parvantel 9", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::u16string id = u"Tarnwick.Parvantel";
    // The size counts the terminating null: 18 characters plus one, times two bytes, is 38.
    RegSetValueExW(key, u"AppUserModelID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                   static_cast<DWORD>((id.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    CreateKey(u".pdf");
  }
  static bool KeyExists(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

// Windows Server 2008 R2 (kind 4) has no application user model ids, so the value is not
// deleted before the key; the key goes all the same. Later systems delete the value first.
TEST_F(RegistrationTest, UnSetApplicationAsDefaultRemovesTheProgIdOnOldAndNewSystems) {
  struct Case {
    const char* name;
    std::uint32_t major, minor;
    std::uint8_t productType;
  };
  // Product type 3 marks a server and 1 a workstation; Windows Server 2008 R2 is version 6.1, the
  // boundary Remove compares against.
  for (const Case& c : {Case{"Windows Server 2008 R2", 6, 1, 3}, Case{"Windows 10", 10, 0, 1}}) {
    SCOPED_TRACE(c.name);
    // The profile is saved before the child starts, so the child sees the chosen version.
    auto profile = pv::platform::LoadProfile(MachineRoot());
    profile.major_version = c.major;
    profile.minor_version = c.minor;
    profile.product_type = c.productType;
    pv::platform::SaveProfile(MachineRoot(), profile);
    // Registered again for each case because the previous case removed the ProgID.
    RegisterProgId();
    InInstaller(u"", [&] {
      ExpectLog quiet(0, 0);
      UnSetApplicationAsDefault();
      // The DefaultIcon subkey is never deleted by name, so the key's absence shows the ProgID
      // goes together with what is left under it.
      EXPECT_FALSE(KeyExists(u"PDF Parvantel 9"));
      EXPECT_TRUE(KeyExists(u".pdf")) << "the extension key is not touched";
      EXPECT_NE(LogText().find("[UnSetApplicationAsDefault]: UnSetApplicationAsDefault PDF Parvantel 9"),
                std::string::npos);
    });
    // Read in the parent after the child ends; the last notice must be the association change with
    // the flush flags Remove passes.
    const auto notes = pv::platform::ReadChangeNotifyRecords(MachineRoot());
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().event, SHCNE_ASSOCCHANGED);
    EXPECT_EQ(notes.back().flags, 0x3000u);
  }
}

TEST_F(RegistrationTest, EstimatedSizeIsTheRequiredSpaceInKilobytesAsQword) {
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    Options::Instance().SetRequiredSpaceMb(300);
    SetEstimatedSizeOfApp();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, GetUninstallRegistryKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    std::uint64_t value = 0;
    DWORD size = sizeof value;
    ASSERT_EQ(RegQueryValueExW(key, u"EstimatedSize", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_QWORD);
    EXPECT_EQ(size, 8u);
    // 300 MB times 1024 gives 307200 kilobytes, stored as an eight-byte REG_QWORD.
    EXPECT_EQ(value, 307200u);
  });
}

TEST_F(RegistrationTest, StopCreatorServiceStopsARunningServiceAndIgnoresAMissingOne) {
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    StopCreatorService();  // not installed: nothing happens, nothing is logged
  });

  pv::platform::services::Service service;
  service.name = "PDF Parvantel 9 Vivizir";
  service.display_name = "PDF Parvantel 9 Vivizir";
  service.state = SERVICE_RUNNING;
  // Added between the two children, so only the second child sees a running service.
  pv::platform::AddService(MachineRoot(), service);
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    pv::platform::clock::UseVirtualClock(true);  // the stop's pending state passes at once
    StopCreatorService();
    // Checked through the service wrapper in the same child, after the virtual clock let the stop
    // finish.
    EXPECT_FALSE(WindowsSystemWrapers::ServiceWrapper(u"PDF Parvantel 9 Vivizir").IsRunning());
  });
}

}  // namespace
}  // namespace ZundInstaller
