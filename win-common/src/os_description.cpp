/*
 * Builds a one-line description of the running Windows, with its edition, service pack, build and
 * bitness, and keeps nothing between calls. GetOsDescription reads the version record through
 * RtlGetVersion and the processor architecture, then ProductName picks a name by major version,
 * handing 6.x to VistaFamilyName and 5.2 to Server2003FamilyName. Functions that can be missing
 * (RtlGetVersion, GetNativeSystemInfo, GetProductInfo) are looked up at run time: without
 * RtlGetVersion the result is empty, and without the others it carries less detail.
 */
#include <string>

#include "platform/include/kernel32.h"
#include "platform/include/ntdll.h"
#include "platform/include/user32.h"
#include "win-common/src/os_info.h"
#include "win-common/src/system_function.h"

namespace {

// wProcessorArchitecture values.
constexpr WORD kIntel = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kItanium = 6;
constexpr WORD kAmd64 = PROCESSOR_ARCHITECTURE_AMD64;

// wSuiteMask bits.
constexpr WORD kSuiteEnterprise = 0x0002;
constexpr WORD kSuiteDatacenter = 0x0080;
constexpr WORD kSuitePersonal = 0x0200;
constexpr WORD kSuiteBlade = 0x0400;  // Web Edition
constexpr WORD kSuiteStorageServer = 0x2000;
constexpr WORD kSuiteComputeServer = 0x4000;
constexpr WORD kSuiteHomeServer = 0x8000;

std::u16string Decimal(DWORD number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

// The edition GetProductInfo names, Vista and later.
const char16_t* Edition(DWORD productType) {
  // Each name starts with a space so it can follow the family name; an unlisted type, including
  // the 0 left when GetProductInfo is absent, adds nothing.
  switch (productType) {
    case 1:
      return u" Ultimate Edition";
    case 2:
      return u" Home Basic Edition";
    case 3:
      return u" Home Premium Edition";
    case 4:
    case 10:
      return u" Enterprise Edition";
    case 6:
      return u" Business Edition";
    case 7:
      return u" Standard Edition";
    case 8:
      return u" Datacenter Edition";
    case 9:
      return u" Small Business Server";
    case 11:
      return u" Starter Edition";
    case 12:
      return u" Datacenter Edition (core installation)";
    case 13:
      return u" Standard Edition (core installation)";
    case 14:
      return u" Enterprise Edition (core installation)";
    case 15:
      return u" Enterprise Edition for Itanium-based Systems";
    case 17:
      return u" Web Server Edition";
    case 18:
      return u" Cluster Server Edition";
    case 25:
      return u" Small Business Server Premium Edition";
    default:
      return u"";
  }
}

WORD ProcessorArchitecture() {
  SYSTEM_INFO info{};
  const HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
  // GetNativeSystemInfo reports the machine's architecture even to a 32-bit process under WOW64,
  // where GetSystemInfo would report x86; the fallback covers systems without that export.
  const auto native = kernel32 ? WinCommon::SystemFunction<void(SYSTEM_INFO*)>(kernel32, "GetNativeSystemInfo") : nullptr;
  if (native != nullptr) {
    native(&info);
  } else {
    GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

std::u16string VistaFamilyName(const OSVERSIONINFOEXW& version) {
  const bool workstation = version.wProductType == VER_NT_WORKSTATION;
  std::u16string text;
  switch (version.dwMinorVersion) {
    case 0:
      text = workstation ? u"Windows Vista" : u"Windows Server 2008";
      break;
    case 1:
      text = workstation ? u"Windows 7" : u"Windows Server 2008 R2";
      break;
    case 2:
    // Minor 3 gets the same names as minor 2, so 6.3 reads "Windows 8" or "Windows Server 2012"; a
    // higher minor leaves the family empty and only the edition is returned.
    case 3:
      text = workstation ? u"Windows 8" : u"Windows Server 2012";
      break;
    default:
      break;
  }
  DWORD productType = 0;
  const HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
  const auto getProductInfo =
      kernel32 ? WinCommon::SystemFunction<BOOL(DWORD, DWORD, DWORD, DWORD, PDWORD)>(kernel32, "GetProductInfo")
               : nullptr;
  if (getProductInfo != nullptr) {
    // productType keeps 0 unless this call fills it, which gives no edition suffix. Example: 6.1
    // workstation with type 1 gives "Windows 7 Ultimate Edition".
    getProductInfo(version.dwMajorVersion, version.dwMinorVersion, 0, 0, &productType);
  }
  return text + Edition(productType);
}

std::u16string Server2003FamilyName(const OSVERSIONINFOEXW& version, WORD processor) {
  const WORD suite = version.wSuiteMask;
  std::u16string text;
  // The R2 metric is checked first, so it wins over every suite test below; Storage and Home
  // Server need the whole suite mask to equal their bit, not merely contain it.
  if (GetSystemMetrics(SM_SERVERR2) != 0) {
    text = u"Windows Server 2003 R2";
  } else if (suite == kSuiteStorageServer) {
    text = u"Windows Storage Server 2003";
  } else if (suite == kSuiteHomeServer) {
    text = u"Windows Home Server";
  } else if (version.wProductType == VER_NT_WORKSTATION && processor == kAmd64) {
    text = u"Windows XP Professional x64 Edition";
  } else {
    text = u"Windows Server 2003";
  }
  if (version.wProductType == VER_NT_WORKSTATION) return text;

  if (processor == kItanium) {
    if (suite & kSuiteDatacenter) return text + u" Datacenter Edition for Itanium-based Systems";
    if (suite & kSuiteEnterprise) return text + u" Enterprise Edition for Itanium-based Systems";
    return text;
  }
  // Datacenter is tested before Enterprise in each branch, so a mask with both reads Datacenter;
  // an AMD64 server with mask 0x0002 gives "Windows Server 2003 Enterprise x64 Edition", and one
  // with neither bit falls to Standard.
  if (processor == kAmd64) {
    if (suite & kSuiteDatacenter) return text + u" Datacenter x64 Edition";
    if (suite & kSuiteEnterprise) return text + u" Enterprise x64 Edition";
    return text + u" Standard x64 Edition";
  }
  // On other processors the compute-cluster bit outranks the rest, and Web Edition is chosen only
  // when no Datacenter or Enterprise bit is set.
  if (suite & kSuiteComputeServer) return text + u" Compute Cluster Edition";
  if (suite & kSuiteDatacenter) return text + u" Datacenter Edition";
  if (suite & kSuiteEnterprise) return text + u" Enterprise Edition";
  if (suite & kSuiteBlade) return text + u" Web Edition";
  return text + u" Standard Edition";
}

std::u16string ProductName(const OSVERSIONINFOEXW& version, WORD processor) {
  const bool workstation = version.wProductType == VER_NT_WORKSTATION;
  const DWORD build = version.dwBuildNumber;
  switch (version.dwMajorVersion) {
    case 10:
      // Major 10 spans several releases, told apart by build: workstation build 19045 gives
      // "Windows 10", 22000 and up "Windows 11"; a server at 17763 gives 2019, at 20348 or above
      // 2022.
      if (workstation) return build < 22000 ? u"Windows 10" : u"Windows 11";
      if (build < 17763) return u"Windows Server 2016";
      return build < 20348 ? u"Windows Server 2019" : u"Windows Server 2022";
    case 6:
      return VistaFamilyName(version);
    case 5:
      switch (version.dwMinorVersion) {
        case 2:
          return Server2003FamilyName(version, processor);
        case 1:
          return std::u16string(u"Windows XP") + ((version.wSuiteMask & kSuitePersonal) ? u" Home Edition" : u" Professional");
        case 0:
          if (workstation) return u"Windows 2000 Professional";
          if (version.wSuiteMask & kSuiteDatacenter) return u"Windows 2000 Datacenter Server";
          if (version.wSuiteMask & kSuiteEnterprise) return u"Windows 2000 Advanced Server";
          return u"Windows 2000 Server";
        default:
          // An unknown minor, like an unknown major below, yields an empty name, leaving only
          // "Microsoft " before the service pack and build.
          return {};
      }
    default:
      return {};
  }
}

}  // namespace

std::u16string GetOsDescription() {
  const HMODULE ntdll = LoadLibraryW(u"ntdll.dll");
  if (ntdll == nullptr) return {};
  const auto rtlGetVersion = WinCommon::SystemFunction<NTSTATUS(OSVERSIONINFOW*)>(ntdll, "RtlGetVersion");
  if (rtlGetVersion == nullptr) {
    FreeLibrary(ntdll);
    return {};
  }
  OSVERSIONINFOEXW version{};
  // The size of the extended structure asks RtlGetVersion to fill product type and suite mask as
  // well, which the name functions depend on.
  version.dwOSVersionInfoSize = sizeof version;
  rtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&version));
  FreeLibrary(ntdll);

  const WORD processor = ProcessorArchitecture();
  // Non-NT platforms and versions 4 and below get a fixed message instead of a name.
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion <= 4) {
    return u"Unsupported operation system";
  }

  std::u16string text = u"Microsoft " + ProductName(version, processor);
  const std::u16string servicePack(version.szCSDVersion);
  if (!servicePack.empty()) text += u" " + servicePack;
  text += u" (build " + Decimal(version.dwBuildNumber) + u")";
  // Bitness is added only from major 6 on, and only for x64 or x86; other architectures, Itanium
  // among them, add nothing.
  if (version.dwMajorVersion >= 6) {
    if (processor == kAmd64) text += u", 64-bit";
    if (processor == kIntel) text += u", 32-bit";
  }
  return text;
}
