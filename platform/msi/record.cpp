/*
 * Copies a fetched field out as text: the ANSI form passes on the stored UTF-8 unchanged, while
 * the wide form converts it to UTF-16 first.
 */
#include "platform/include/msiquery.h"
#include "platform/machine/text.h"
#include "platform/msi/out_text.h"
#include "platform/msi/record.h"

using pv::platform::CopyOutText;
using pv::platform::LookupMsiHandleAs;
using pv::platform::MsiRecord;

UINT MsiRecordGetStringA(MSIHANDLE record, UINT field, LPSTR value, LPDWORD size) {
  const auto object = LookupMsiHandleAs<MsiRecord>(record);
  if (!object) return ERROR_INVALID_HANDLE;
  return CopyOutText(object->Text(field), value, size);
}

UINT MsiRecordGetStringW(MSIHANDLE record, UINT field, LPWSTR value, LPDWORD size) {
  const auto object = LookupMsiHandleAs<MsiRecord>(record);
  if (!object) return ERROR_INVALID_HANDLE;
  // The text is converted on each call, so the length the caller sees is that of the UTF-16 text.
  const auto text = pv::platform::ToUtf16(object->Text(field));
  return CopyOutText(std::u16string_view(text), value, size);
}
