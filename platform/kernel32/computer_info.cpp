#include <unicode/uloc.h>

#include <string>

#include "platform/include/kernel32.h"
#include "platform/kernel32/machine_facts.h"
#include "platform/machine/text.h"

namespace {

// The LCID Windows gives a locale it has no number for.
constexpr LCID kLocaleCustomUnspecified = 0x1000;

}  // namespace

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (size == nullptr || (buffer == nullptr && *size != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto profile = pv::platform::ProfileForCall("GetComputerNameW");
  if (!profile) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  const std::u16string name = pv::platform::ToUtf16(profile->computer_name);
  if (*size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = u'\0';
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

LCID GetUserDefaultLCID() {
  const auto profile = pv::platform::ProfileForCall("GetUserDefaultLCID");
  if (!profile) {
    // No failure value exists; 0 is the neutral locale, which callers map to their default.
    SetLastError(ERROR_NOT_READY);
    return 0;
  }
  // The profile names the locale as a BCP 47 tag ("en-US"); ICU knows Windows' numbers.
  char locale_id[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_forLanguageTag(profile->locale.c_str(), locale_id, sizeof locale_id, nullptr, &status);
  if (U_FAILURE(status)) return kLocaleCustomUnspecified;
  const LCID lcid = uloc_getLCID(locale_id);
  return lcid == 0 ? kLocaleCustomUnspecified : lcid;
}
