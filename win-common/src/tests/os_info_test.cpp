/*
 * Tests OsInfo and GetOsDescription against machine profiles. Each case sets the profile's version
 * numbers, service pack, product type, suite mask, product info and bitness, then saves it. It
 * then builds an OsInfo and checks the version kind, the short name, the "V" version description
 * and the long edition description. A second test checks that IsWow64 holds only for a 32-bit
 * process on a 64-bit OS, while the description's bitness follows the OS. A third checks the
 * fallback values when no machine is provisioned.
 */
#include "win-common/src/os_info.h"

#include <string>
#include <vector>

#include "platform/machine/text.h"
#include "win-common/src/tests/machine_fixture.h"

namespace {

using pv::platform::ToUtf8;

// One machine profile, with its fields in the order that Use copies them and the case tables spell
// them.
struct Machine {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t build;
  // Empty for none; otherwise it follows the name in both descriptions, e.g. "Windows 7 Service
  // Pack 1 V6.1".
  std::string servicePack;
  std::uint8_t productType;  // 1 workstation, 2 domain controller, 3 server
  std::uint16_t suiteMask;
  std::uint32_t productInfo;  // what GetProductInfo reports
  // Whether the OS is 64-bit; the process's bitness is set separately by Use.
  bool os64;
  // Only the Server 2003 R2 case sets this, and its long description is the one that says R2.
  bool serverR2;
};

// kind is what GetWindowsVersion returns: 0 for the versions this table treats as unknown, and 12
// for the ones beyond 10.0.
struct OsCase {
  const char* what;
  Machine machine;
  std::int32_t kind;
  std::string name;
  std::string description;    // OsInfo::GetDescription
  std::string osDescription;  // GetOsDescription
};

class OsInfoTest : public WinCommon::Testing::MachineTest {
 protected:
  // Writes every field into the profile and saves it, so an OsInfo built afterwards reads this
  // machine. process32 defaults to a 32-bit process, which makes any 64-bit OS a WOW64 case.
  void Use(const Machine& m, bool process32 = true) {
    profile_.major_version = m.major;
    profile_.minor_version = m.minor;
    profile_.build_number = m.build;
    profile_.service_pack = m.servicePack;
    profile_.product_type = m.productType;
    profile_.suite_mask = m.suiteMask;
    profile_.product_info = m.productInfo;
    profile_.os_64bit = m.os64;
    // Stored in the profile so that IsWow64 can weigh it against os_64bit.
    profile_.process_32bit = process32;
    profile_.server_r2 = m.serverR2;
    SaveProfile();
  }
};

TEST_F(OsInfoTest, KindsNamesAndDescriptions) {
  // Names for the os64 field, so each case row reads as its bitness.
  constexpr bool x64 = true, x86 = false;
  // The two kinds of text can disagree: a 6.3 workstation is "Windows 8.1" in the short name but
  // "Windows 8" in the long one. Windows 10 and 11 differ only by build (19045 against 22000).
  // XP-era and older systems print no bitness, and 11.0 leaves the long name empty.
  const std::vector<OsCase> cases = {
      {"Windows 10", {10, 0, 19045, "", 1, 0x100, 0x30, x64, false}, 10, "Windows 10",
       "Microsoft Windows 10 V10.0 (build 19045), 64-bit", "Microsoft Windows 10 (build 19045), 64-bit"},
      {"Windows 11", {10, 0, 22000, "", 1, 0x100, 0x30, x64, false}, 10, "Windows 11",
       "Microsoft Windows 11 V10.0 (build 22000), 64-bit", "Microsoft Windows 11 (build 22000), 64-bit"},
      {"Windows 7 Ultimate SP1", {6, 1, 7601, "Service Pack 1", 1, 0x100, 1, x64, false}, 5, "Windows 7",
       "Microsoft Windows 7 Service Pack 1 V6.1 (build 7601), 64-bit",
       "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"},
      {"Windows 8.1, named 8 by the long description", {6, 3, 9600, "", 1, 0x100, 4, x64, false}, 9, "Windows 8.1",
       "Microsoft Windows 8.1 V6.3 (build 9600), 64-bit", "Microsoft Windows 8 Enterprise Edition (build 9600), 64-bit"},
      {"Windows 8 on a 32-bit OS", {6, 2, 9200, "", 1, 0x100, 3, x86, false}, 6, "Windows 8",
       "Microsoft Windows 8 V6.2 (build 9200), 32-bit",
       "Microsoft Windows 8 Home Premium Edition (build 9200), 32-bit"},
      {"Vista Business SP2, 32-bit", {6, 0, 6002, "Service Pack 2", 1, 0x100, 6, x86, false}, 2, "Windows Vista",
       "Microsoft Windows Vista Service Pack 2 V6.0 (build 6002), 32-bit",
       "Microsoft Windows Vista Business Edition Service Pack 2 (build 6002), 32-bit"},
      {"Server 2016", {10, 0, 14393, "", 3, 0x110, 7, x64, false}, 11, "Windows Server 2016",
       "Microsoft Windows Server 2016 V10.0 (build 14393), 64-bit",
       "Microsoft Windows Server 2016 (build 14393), 64-bit"},
      {"Server 2019 domain controller", {10, 0, 17763, "", 2, 0x110, 7, x64, false}, 11, "Windows Server 2019",
       "Microsoft Windows Server 2019 V10.0 (build 17763), 64-bit",
       "Microsoft Windows Server 2019 (build 17763), 64-bit"},
      {"Server 2022", {10, 0, 20348, "", 3, 0x110, 8, x64, false}, 11, "Windows Server 2022",
       "Microsoft Windows Server 2022 V10.0 (build 20348), 64-bit",
       "Microsoft Windows Server 2022 (build 20348), 64-bit"},
      {"Server 2012 R2", {6, 3, 9600, "", 3, 0x110, 7, x64, false}, 8, "Windows Server 2012 R2",
       "Microsoft Windows Server 2012 R2 V6.3 (build 9600), 64-bit",
       "Microsoft Windows Server 2012 Standard Edition (build 9600), 64-bit"},
      {"Server 2012", {6, 2, 9200, "", 3, 0x110, 8, x64, false}, 7, "Windows 2012",
       "Microsoft Windows 2012 V6.2 (build 9200), 64-bit",
       "Microsoft Windows Server 2012 Datacenter Edition (build 9200), 64-bit"},
      {"Server 2008 R2 SP1", {6, 1, 7601, "Service Pack 1", 3, 0x112, 10, x64, false}, 4, "Windows Server 2008 R2",
       "Microsoft Windows Server 2008 R2 Service Pack 1 V6.1 (build 7601), 64-bit",
       "Microsoft Windows Server 2008 R2 Enterprise Edition Service Pack 1 (build 7601), 64-bit"},
      {"Server 2008 core", {6, 0, 6001, "", 3, 0x110, 12, x86, false}, 3, "Windows Server 2008",
       "Microsoft Windows Server 2008 V6.0 (build 6001), 32-bit",
       "Microsoft Windows Server 2008 Datacenter Edition (core installation) (build 6001), 32-bit"},
      {"XP Home SP3", {5, 1, 2600, "Service Pack 3", 1, 0x300, 0, x86, false}, 1, "Windows XP Home Edition",
       "Microsoft Windows XP Home Edition Service Pack 3 V5.1 (build 2600)",
       "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
      {"XP Professional", {5, 1, 2600, "", 1, 0x100, 0, x86, false}, 1, "Windows XP Professional",
       "Microsoft Windows XP Professional V5.1 (build 2600)", "Microsoft Windows XP Professional (build 2600)"},
      {"XP x64", {5, 2, 3790, "Service Pack 2", 1, 0x100, 0, x64, false}, 0, "Unknown OS",
       "Microsoft Unknown OS Service Pack 2 V5.2 (build 3790)",
       "Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)"},
      {"Server 2003 R2 Enterprise", {5, 2, 3790, "", 3, 0x0002, 0, x86, true}, 0, "Unknown OS",
       "Microsoft Unknown OS V5.2 (build 3790)", "Microsoft Windows Server 2003 R2 Enterprise Edition (build 3790)"},
      {"Server 2003 x64", {5, 2, 3790, "", 3, 0x0000, 0, x64, false}, 0, "Unknown OS",
       "Microsoft Unknown OS V5.2 (build 3790)", "Microsoft Windows Server 2003 Standard x64 Edition (build 3790)"},
      {"Storage Server 2003", {5, 2, 3790, "", 3, 0x2000, 0, x86, false}, 0, "Unknown OS",
       "Microsoft Unknown OS V5.2 (build 3790)", "Microsoft Windows Storage Server 2003 Standard Edition (build 3790)"},
      {"Windows 2000 Datacenter", {5, 0, 2195, "", 3, 0x0080, 0, x86, false}, 0, "Unknown OS",
       "Microsoft Unknown OS V5.0 (build 2195)", "Microsoft Windows 2000 Datacenter Server (build 2195)"},
      {"NT 4", {4, 0, 1381, "", 1, 0, 0, x86, false}, 0, "Unknown OS", "Microsoft Unknown OS V4.0 (build 1381)",
       "Unsupported operation system"},
      {"a version after 10", {11, 0, 30000, "", 1, 0x100, 0x30, x64, false}, 12, "OSWinNext",
       "Microsoft OSWinNext V11.0 (build 30000), 64-bit", "Microsoft  (build 30000), 64-bit"},
      {"10.1 is above every key too", {10, 1, 30000, "", 1, 0x100, 0x30, x64, false}, 12, "OSWinNext",
       "Microsoft OSWinNext V10.1 (build 30000), 64-bit", "Microsoft Windows 11 (build 30000), 64-bit"},
  };
  for (const auto& c : cases) {
    Use(c.machine);
    // Built after Use so it reads this case's profile; GetOsDescription is a free function and
    // reads the same profile.
    const OsInfo info;
    EXPECT_EQ(info.GetWindowsVersion(), c.kind) << c.what;
    EXPECT_EQ(ToUtf8(info.GetName()), c.name) << c.what;
    EXPECT_EQ(ToUtf8(info.GetDescription()), c.description) << c.what;
    EXPECT_EQ(ToUtf8(GetOsDescription()), c.osDescription) << c.what;
  }
}

// The suffix follows the OS, not the process: a 64-bit process on a 64-bit OS still prints 64-bit.
// WOW64 needs both a 32-bit process and a 64-bit OS.
TEST_F(OsInfoTest, Wow64AndTheBitnessOfTheDescription) {
  // A 64-bit Windows 10 whose os64 each case overrides.
  const Machine windows10{10, 0, 19045, "", 1, 0x100, 0x30, true, false};
  struct Case {
    bool os64;
    bool process32;
    bool wow64;
    const char* suffix;
  };
  const Case cases[] = {
      {true, true, true, ", 64-bit"},
      {true, false, false, ", 64-bit"},  // a 64-bit process on the same OS
      {false, true, false, ", 32-bit"},
  };
  for (const auto& c : cases) {
    // A copy, so windows10 stays the base for every case.
    Machine m = windows10;
    m.os64 = c.os64;
    // process32 is a separate profile field, set here for each case rather than taken from
    // Machine.
    Use(m, c.process32);
    EXPECT_EQ(OsInfo::IsWow64(), c.wow64) << c.os64 << c.process32;
    const std::string description = ToUtf8(OsInfo().GetDescription());
    EXPECT_TRUE(description.ends_with(c.suffix)) << description;
    EXPECT_TRUE(ToUtf8(GetOsDescription()).ends_with(c.suffix));
  }
}

// Without a machine the version cannot be read: nothing is guessed.
class OsInfoWithoutMachineTest : public pv::testing::MachineRootTest {};

// Every query returns its fallback: kind 0, "Unknown OS", version "V0.0 (build 0)", no WOW64 and
// the "Unsupported operation system" text.
TEST_F(OsInfoWithoutMachineTest, StaysUnknown) {
  const OsInfo info;
  EXPECT_EQ(info.GetWindowsVersion(), 0);
  EXPECT_EQ(ToUtf8(info.GetName()), "Unknown OS");
  EXPECT_EQ(ToUtf8(info.GetVersionString()), "V0.0 (build 0)");
  EXPECT_FALSE(OsInfo::IsWow64());
  EXPECT_EQ(ToUtf8(GetOsDescription()), "Unsupported operation system");
}

}  // namespace
