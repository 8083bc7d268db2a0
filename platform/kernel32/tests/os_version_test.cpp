/*
 * Tests the version and system-information calls, which answer from the machine profile saved
 * under the machine root. Each test saves a profile before calling. FactsOfEachMachine resaves a
 * profile for every sample machine, so the calls must read the current profile each time. The
 * first test reaches the calls through GetProcAddress, as the program does. Others cover how
 * RtlGetVersion handles record sizes, how null output pointers are rejected, the computer-name
 * size probe and the mapping from locale to LCID. The last two tests check that, with an
 * unprovisioned root or no root variable, every call fails the Windows way.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/ntdll.h"
#include "platform/machine/profile.h"
#include "tests/support/machine_root.h"

namespace {

using pv::platform::MachineProfile;

// The Windows pseudo-handle that stands for the calling process.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// The program reaches these through the function table, so the tests do too.
template <typename Function>
Function Lookup(const char16_t* module, const char* name) {
  // A lookup that fails gives a null pointer, which the test checks before any call.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(module), name)));
}

// Pairs a profile to save with the values the calls must report for it.
struct Machine {
  const char* name;
  MachineProfile profile;
  // What the calls answer.
  const char16_t* service_pack;
  WORD native_architecture;
  WORD process_architecture;
  BOOL wow64;
};

// Sets only the listed fields; service pack, suite mask and the rest keep their MachineProfile
// defaults.
MachineProfile Profile(std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint8_t product_type,
                       std::uint32_t product_info, bool os_64bit, bool process_32bit) {
  MachineProfile profile;
  profile.major_version = major;
  profile.minor_version = minor;
  profile.build_number = build;
  profile.product_type = product_type;
  profile.product_info = product_info;
  profile.os_64bit = os_64bit;
  profile.process_32bit = process_32bit;
  return profile;
}

std::vector<Machine> Machines() {
  // Only this profile and the Server 2003 R2 one carry a service pack, so those are the only cases
  // with non-empty CSD text.
  auto windows_7 = Profile(6, 1, 7601, VER_NT_WORKSTATION, 0x01 /* Ultimate */, true, true);
  windows_7.service_pack = "Service Pack 1";
  windows_7.service_pack_major = 1;
  // The default MachineProfile stands for the Windows 10 x64 case; RecordSizes reads build 19045
  // from it.
  auto server_2019 = Profile(10, 0, 17763, VER_NT_SERVER, 0x07 /* Standard server */, true, false);
  server_2019.suite_mask = 0x0110;
  auto server_2003_r2 = Profile(5, 2, 3790, VER_NT_SERVER, 0, false, true);
  server_2003_r2.service_pack = "Service Pack 2";
  server_2003_r2.service_pack_major = 2;
  server_2003_r2.server_r2 = true;
  return {
      {"Windows 7 SP1 x64, 32-bit process", windows_7, u"Service Pack 1", PROCESSOR_ARCHITECTURE_AMD64,
       PROCESSOR_ARCHITECTURE_INTEL, TRUE},
      {"Windows 10 x64, 32-bit process", MachineProfile{}, u"", PROCESSOR_ARCHITECTURE_AMD64,
       PROCESSOR_ARCHITECTURE_INTEL, TRUE},
      {"Windows 10 x86", Profile(10, 0, 19045, VER_NT_WORKSTATION, 0x30, false, true), u"",
       PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_ARCHITECTURE_INTEL, FALSE},
      {"Windows 11 x64, 64-bit process", Profile(10, 0, 22631, VER_NT_WORKSTATION, 0x04, true, false), u"",
       PROCESSOR_ARCHITECTURE_AMD64, PROCESSOR_ARCHITECTURE_AMD64, FALSE},
      {"Windows Server 2019 x64, 64-bit process", server_2019, u"", PROCESSOR_ARCHITECTURE_AMD64,
       PROCESSOR_ARCHITECTURE_AMD64, FALSE},
      {"Windows Server 2003 R2 x86", server_2003_r2, u"Service Pack 2", PROCESSOR_ARCHITECTURE_INTEL,
       PROCESSOR_ARCHITECTURE_INTEL, FALSE},
  };
}

class OsVersion : public pv::testing::MachineRootTest {};

TEST_F(OsVersion, FactsOfEachMachine) {
  const auto rtl_get_version = Lookup<NTSTATUS (*)(OSVERSIONINFOW*)>(u"ntdll.dll", "RtlGetVersion");
  // Named without ".dll", so the module lookup must accept the short name as well.
  const auto is_wow64_process = Lookup<BOOL (*)(HANDLE, BOOL*)>(u"kernel32", "IsWow64Process");
  const auto get_native_system_info = Lookup<void (*)(SYSTEM_INFO*)>(u"kernel32.dll", "GetNativeSystemInfo");
  const auto get_product_info = Lookup<BOOL (*)(DWORD, DWORD, DWORD, DWORD, PDWORD)>(u"kernel32.dll", "GetProductInfo");
  ASSERT_TRUE(rtl_get_version && is_wow64_process && get_native_system_info && get_product_info);

  for (const auto& machine : Machines()) {
    SCOPED_TRACE(machine.name);
    // Saved before the calls of each round, so every call must answer from the profile that was
    // just written.
    pv::platform::SaveProfile(MachineRoot(), machine.profile);
    const auto& profile = machine.profile;

    // The full extended record, so the service-pack, suite and product-type fields are filled too.
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_EQ(rtl_get_version(reinterpret_cast<OSVERSIONINFOW*>(&version)), STATUS_SUCCESS);
    EXPECT_EQ(version.dwMajorVersion, profile.major_version);
    EXPECT_EQ(version.dwMinorVersion, profile.minor_version);
    EXPECT_EQ(version.dwBuildNumber, profile.build_number);
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(std::u16string(version.szCSDVersion), machine.service_pack);
    EXPECT_EQ(version.wServicePackMajor, profile.service_pack_major);
    EXPECT_EQ(version.wSuiteMask, profile.suite_mask);
    EXPECT_EQ(version.wProductType, profile.product_type);

    // 2 is neither TRUE nor FALSE, so a call that left the value untouched would fail the
    // comparison.
    BOOL wow64 = 2;
    EXPECT_EQ(is_wow64_process(kCurrentProcess, &wow64), TRUE);
    EXPECT_EQ(wow64, machine.wow64);

    SYSTEM_INFO native{};
    get_native_system_info(&native);
    EXPECT_EQ(native.wProcessorArchitecture, machine.native_architecture);
    SYSTEM_INFO process{};
    GetSystemInfo(&process);
    EXPECT_EQ(process.wProcessorArchitecture, machine.process_architecture);
    EXPECT_GE(process.dwNumberOfProcessors, 1u);
    // Every profile reports a page size of 4096.
    EXPECT_EQ(process.dwPageSize, 4096u);

    // A value no expected product type uses, so an unwritten output is caught.
    DWORD product = 0xFFFF;
    // Passes the profile's own version together with zero service-pack numbers.
    EXPECT_EQ(get_product_info(profile.major_version, profile.minor_version, 0, 0, &product), TRUE);
    EXPECT_EQ(product, profile.product_info);
  }
}

TEST_F(OsVersion, RecordSizes) {
  pv::platform::SaveProfile(MachineRoot(), MachineProfile{});
  // The short record gets the common part; nothing is written past it.
  OSVERSIONINFOEXW version{};
  // Only the size of the short record is given, so the extended fields must stay as they are.
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  // A marker in the extended part; it must survive the call.
  version.wSuiteMask = 0xBEEF;
  EXPECT_EQ(RtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&version)), STATUS_SUCCESS);
  EXPECT_EQ(version.dwBuildNumber, 19045u);
  EXPECT_EQ(version.wSuiteMask, 0xBEEF);

  // None of these sizes, including 0, is one of the two record sizes, so each is rejected and no
  // field is filled.
  for (const DWORD size : {0u, 275u, 283u, 285u}) {
    SCOPED_TRACE(size);
    OSVERSIONINFOEXW wrong{};
    wrong.dwOSVersionInfoSize = size;
    EXPECT_EQ(RtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&wrong)), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(wrong.dwMajorVersion, 0u);
  }
  EXPECT_EQ(RtlGetVersion(nullptr), STATUS_INVALID_PARAMETER);
}

TEST_F(OsVersion, BadArguments) {
  pv::platform::SaveProfile(MachineRoot(), MachineProfile{});
  BOOL wow64 = FALSE;
  struct Call {
    const char* what;
    BOOL result;
    DWORD error;
  };
  std::vector<Call> calls;
  // Cleared, so a failing call that sets no error would show 0.
  SetLastError(0);
  // Each result and its error are taken in one initializer, before the next call can change the
  // last error; all are compared afterwards.
  calls.push_back({"another process", IsWow64Process(reinterpret_cast<HANDLE>(ULONG_PTR{0x104}), &wow64),
                   GetLastError()});
  calls.push_back({"no result pointer", IsWow64Process(kCurrentProcess, nullptr), GetLastError()});
  calls.push_back({"no product pointer", GetProductInfo(10, 0, 0, 0, nullptr), GetLastError()});
  // Without a size pointer there is nowhere to report the needed size.
  calls.push_back({"no size pointer", GetComputerNameW(nullptr, nullptr), GetLastError()});
  const std::vector<Call> expected = {
      {"another process", FALSE, ERROR_INVALID_HANDLE},
      {"no result pointer", FALSE, ERROR_INVALID_PARAMETER},
      {"no product pointer", FALSE, ERROR_INVALID_PARAMETER},
      {"no size pointer", FALSE, ERROR_INVALID_PARAMETER},
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].what);
    EXPECT_EQ(calls[i].result, expected[i].result);
    EXPECT_EQ(calls[i].error, expected[i].error);
  }
}

TEST_F(OsVersion, ComputerName) {
  MachineProfile profile;
  profile.computer_name = "BUILD-AGENT-07";
  pv::platform::SaveProfile(MachineRoot(), profile);
  // A size probe learns the size with the terminator, then the name comes without it.
  DWORD size = 0;
  SetLastError(0);
  EXPECT_EQ(GetComputerNameW(nullptr, &size), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  // "BUILD-AGENT-07" has 14 characters, so the probe reports 15, which includes the terminator.
  EXPECT_EQ(size, 15u);
  std::u16string name(size, u'#');
  // The buffer has exactly 15 characters: the name fills indices 0 to 13 and a terminator is
  // written at 14, replacing the last '#'.
  EXPECT_EQ(GetComputerNameW(name.data(), &size), TRUE);
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(name, std::u16string(u"BUILD-AGENT-07\0", 15));
}

TEST_F(OsVersion, UserDefaultLcidFromTheLocale) {
  struct Case {
    const char* locale;
    LCID lcid;
  };
  const std::vector<Case> cases = {
      {"en-US", 0x0409}, {"de-DE", 0x0407}, {"fr-FR", 0x040C}, {"es-ES", 0x0C0A}, {"it-IT", 0x0410},
      {"pt-BR", 0x0416}, {"ru-RU", 0x0419}, {"ja-JP", 0x0411}, {"uk-UA", 0x0422},
      {"qq-ZZ", 0x1000},  // a locale Windows has no number for: LOCALE_CUSTOM_UNSPECIFIED
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    MachineProfile profile;
    profile.locale = c.locale;
    pv::platform::SaveProfile(MachineRoot(), profile);
    // Each locale is saved in a profile of its own before the LCID is read.
    EXPECT_EQ(GetUserDefaultLCID(), c.lcid);
  }
}

// Without a usable machine root every call fails the Windows way (and says why on stderr).
void ExpectFailuresWithoutMachine() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // Fails with STATUS_UNSUCCESSFUL and leaves the record unwritten.
  EXPECT_EQ(RtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&version)), STATUS_UNSUCCESSFUL);
  EXPECT_EQ(version.dwMajorVersion, 0u);

  BOOL wow64 = 2;
  SetLastError(0);
  EXPECT_EQ(IsWow64Process(kCurrentProcess, &wow64), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  // GetNativeSystemInfo returns nothing, so it signals the failure through the UNKNOWN
  // architecture.
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_UNKNOWN);

  DWORD product = 0;
  SetLastError(0);
  EXPECT_EQ(GetProductInfo(10, 0, 0, 0, &product), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

  char16_t name[64];
  DWORD size = 64;
  EXPECT_EQ(GetComputerNameW(name, &size), FALSE);
  // With no locale available the LCID is 0.
  EXPECT_EQ(GetUserDefaultLCID(), 0u);
}

TEST(OsVersionWithoutMachine, UnprovisionedRoot) {
  // The root exists but holds no saved profile.
  pv::testing::TempMachineRoot empty_root;
  ExpectFailuresWithoutMachine();
}

TEST(OsVersionWithoutMachine, NoRootVariable) {
  pv::testing::TempMachineRoot root;  // restores the variable afterwards
  ::unsetenv("PV_MACHINE_ROOT");
  ExpectFailuresWithoutMachine();
}

}  // namespace
