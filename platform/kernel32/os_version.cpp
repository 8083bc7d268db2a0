/*
 * Fills a caller's OSVERSIONINFOW or OSVERSIONINFOEXW from the machine profile chosen for
 * RtlGetVersion, picking the structure by the size the caller stored in dwOSVersionInfoSize.
 */
#include <algorithm>

#include "platform/include/ntdll.h"
#include "platform/kernel32/machine_facts.h"
#include "platform/machine/text.h"

NTSTATUS RtlGetVersion(OSVERSIONINFOW* version_information) {
  if (version_information == nullptr) return STATUS_INVALID_PARAMETER;
  const DWORD size = version_information->dwOSVersionInfoSize;
  // Any other size is rejected, since the size alone tells which structure the caller passed.
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) return STATUS_INVALID_PARAMETER;
  const auto profile = pv::platform::ProfileForCall("RtlGetVersion");
  if (!profile) return STATUS_UNSUCCESSFUL;

  version_information->dwMajorVersion = profile->major_version;
  version_information->dwMinorVersion = profile->minor_version;
  version_information->dwBuildNumber = profile->build_number;
  version_information->dwPlatformId = VER_PLATFORM_WIN32_NT;
  auto& service_pack = version_information->szCSDVersion;
  // The service-pack text is zero-filled and then copied with one slot held back, so it always
  // stays terminated. With the 128-character Windows field, at most 127 characters are copied.
  std::fill(std::begin(service_pack), std::end(service_pack), u'\0');
  const std::u16string text = pv::platform::ToUtf16(profile->service_pack);
  std::copy_n(text.begin(), std::min(text.size(), std::size(service_pack) - 1), service_pack);

  if (size == sizeof(OSVERSIONINFOEXW)) {
    auto* extended = reinterpret_cast<OSVERSIONINFOEXW*>(version_information);
    extended->wServicePackMajor = profile->service_pack_major;
    extended->wServicePackMinor = 0;
    extended->wSuiteMask = profile->suite_mask;
    extended->wProductType = profile->product_type;
    extended->wReserved = 0;
  }
  return STATUS_SUCCESS;
}
