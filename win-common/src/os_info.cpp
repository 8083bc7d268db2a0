/*
 * Classifies the running Windows into an OsInfo::Kind once, at construction, and answers name and
 * version questions from that stored record. The constructor reads the version through
 * RtlGetVersion, chooses the server or workstation table by product type and looks up the major
 * and minor pair. The record, held behind a unique_ptr, keeps both tables, the raw version and the
 * kind; getters only read it, except GetDescription, which checks bitness again on each call.
 */
#include "win-common/src/os_info.h"

#include <map>
#include <utility>

#include "platform/include/kernel32.h"
#include "platform/include/ntdll.h"
#include "win-common/src/system_function.h"

namespace {

using Version = std::pair<DWORD, DWORD>;  // major, minor
using KindTable = std::map<Version, std::int32_t>;

constexpr WORD kSuitePersonal = 0x0200;  // VER_SUITE_PERSONAL: XP Home Edition
constexpr DWORD kFirstWindows11Build = 22000;
constexpr DWORD kFirstServer2019Build = 17763;
constexpr DWORD kFirstServer2022Build = 20348;

std::u16string Decimal(DWORD number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

// An exact pair wins; otherwise a pair above the table's largest key is WindowsNext and anything
// else Unknown. Workstation examples: (10,0) gives Windows10, (11,0) WindowsNext, (5,2) and (6,4)
// Unknown because both sort below (10,0).
std::int32_t Classify(const KindTable& table, Version version) {
  if (const auto found = table.find(version); found != table.end()) return found->second;
  // Newer than every version the table knows: a Windows that came after the program.
  return !table.empty() && version > table.rbegin()->first ? OsInfo::WindowsNext : OsInfo::Unknown;
}

// The 64-bit OS: the process runs under WOW64, or the processor the OS runs on is x64.
bool Is64BitWindows() {
  // A WOW64 process answers true at once; otherwise only the native AMD64 architecture counts as
  // 64-bit.
  if (OsInfo::IsWow64()) return true;
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

}  // namespace

struct OsInfo::Record {
  KindTable workstation;
  KindTable server;
  OSVERSIONINFOEXW version{};
  // Stays Unknown when ntdll, RtlGetVersion or the call fails, or the platform is not NT; in the
  // first three cases the version stays zeroed too, so GetVersionString reads "V0.0 (build 0)".
  std::int32_t kind = Unknown;
};

OsInfo::OsInfo() : record_(std::make_unique<Record>()) {
  auto& r = *record_;
  r.workstation = {{{5, 1}, WindowsXP}, {{6, 0}, WindowsVista}, {{6, 1}, Windows7},
                   {{6, 2}, Windows8},  {{6, 3}, Windows81},    {{10, 0}, Windows10}};
  // The server table has no 5.x entry, so Server 2003 classifies as Unknown.
  r.server = {{{6, 0}, WindowsServer2008},
              {{6, 1}, WindowsServer2008R2},
              {{6, 2}, WindowsServer2012},
              {{6, 3}, WindowsServer2012R2},
              {{10, 0}, WindowsServer2016}};

  const HMODULE ntdll = GetModuleHandleW(u"ntdll.dll");
  if (ntdll == nullptr) return;
  const auto rtlGetVersion = WinCommon::SystemFunction<NTSTATUS(OSVERSIONINFOW*)>(ntdll, "RtlGetVersion");
  if (rtlGetVersion == nullptr) return;
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (rtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&version)) != STATUS_SUCCESS) return;
  r.version = version;

  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) return;
  // Domain controllers count as servers; every other product type uses the workstation table.
  const bool server = version.wProductType == VER_NT_SERVER || version.wProductType == VER_NT_DOMAIN_CONTROLLER;
  r.kind = Classify(server ? r.server : r.workstation, {version.dwMajorVersion, version.dwMinorVersion});
}

OsInfo::~OsInfo() = default;

std::int32_t OsInfo::GetWindowsVersion() const { return record_->kind; }

std::u16string OsInfo::GetName() const {
  const auto& version = record_->version;
  switch (record_->kind) {
    case Unknown:
      return u"Unknown OS";
    case WindowsXP:
      return (version.wSuiteMask & kSuitePersonal) ? u"Windows XP Home Edition" : u"Windows XP Professional";
    case WindowsVista:
      return u"Windows Vista";
    case WindowsServer2008:
      return u"Windows Server 2008";
    case WindowsServer2008R2:
      return u"Windows Server 2008 R2";
    case Windows7:
      return u"Windows 7";
    case Windows8:
      return u"Windows 8";
    case WindowsServer2012:
      return u"Windows 2012";
    case WindowsServer2012R2:
      return u"Windows Server 2012 R2";
    case Windows81:
      return u"Windows 8.1";
    case Windows10:
      // Kind Windows10 also holds Windows 11, told apart only by build number here; the server
      // kind likewise spans 2016, 2019 and 2022.
      return version.dwBuildNumber < kFirstWindows11Build ? u"Windows 10" : u"Windows 11";
    case WindowsServer2016:
      if (version.dwBuildNumber < kFirstServer2019Build) return u"Windows Server 2016";
      return version.dwBuildNumber < kFirstServer2022Build ? u"Windows Server 2019" : u"Windows Server 2022";
    case WindowsNext:
      return u"OSWinNext";
    default:
      return {};
  }
}

std::u16string OsInfo::GetVersionString() const {
  const auto& version = record_->version;
  std::u16string text = u"V" + Decimal(version.dwMajorVersion) + u"." + Decimal(version.dwMinorVersion) +
                        u" (build " + Decimal(version.dwBuildNumber) + u")";
  const std::u16string servicePack(version.szCSDVersion);
  // Example: "Service Pack 1" on 6.1.7601 gives "Service Pack 1 V6.1 (build 7601)".
  return servicePack.empty() ? text : servicePack + u" " + text;
}

std::u16string OsInfo::GetDescription() const {
  std::u16string text = u"Microsoft " + GetName() + u" " + GetVersionString();
  // Bitness is appended only from major 6 on, e.g. "Microsoft Windows 7 V6.1 (build 7601),
  // 64-bit".
  if (record_->version.dwMajorVersion >= 6) text += Is64BitWindows() ? u", 64-bit" : u", 32-bit";
  return text;
}

bool OsInfo::IsWow64() {
  const HMODULE kernel32 = GetModuleHandleW(u"kernel32");
  if (kernel32 == nullptr) return false;
  const auto isWow64Process = WinCommon::SystemFunction<BOOL(HANDLE, BOOL*)>(kernel32, "IsWow64Process");
  if (isWow64Process == nullptr) return false;
  BOOL wow64 = FALSE;
  // IsWow64Process is looked up at run time; a missing export and a failed call both count as not
  // WOW64.
  return isWow64Process(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
}
