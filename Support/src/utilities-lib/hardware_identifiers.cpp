#include "Support/src/utilities-lib/hardware_identifiers.h"

#include <cwctype>
#include <string>

#include "Support/src/utilities-lib/wmi_connection.h"
#include "platform/include/wbemcli.h"

namespace {

bool IsBlank(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// One property of the first object of the class; empty when WMI cannot answer or the
// value is not a string that `accept` takes.
template <typename Accept>
std::u16string ReadIdentifier(const char* className, const char16_t* property, Accept accept) {
  WmiConnection connection;
  if (!connection.connected) return {};
  connection.services()->AddRef();
  VARIANT value = QueryWmiProperty(connection.services(), std::string("SELECT * FROM ") + className, property);
  std::u16string text;
  if (value.vt == VT_BSTR) {
    text = WmiText(value);
    if (!accept(text)) text.clear();
  }
  VariantClear(&value);
  return text;
}

// A serial number is one word that is not the firmware's placeholder "none".
bool IsUsableBaseBoardSerial(const std::u16string& value) {
  if (value.empty()) return false;
  for (const char16_t c : value) {
    if (IsBlank(c)) return false;
  }
  if (value.size() != 4) return true;
  std::u16string lower;
  for (const char16_t c : value) lower += LowerAscii(c);
  return lower != u"none";
}

// Only the 8-4-4-4-12 form of hex digits, in either letter case and without braces.
bool IsUsableSystemUuid(const std::u16string& value) {
  static constexpr char16_t kShape[] = u"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  if (value.size() != sizeof kShape / sizeof kShape[0] - 1) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    if (kShape[i] == u'-' ? value[i] != u'-' : !IsHexDigit(value[i])) return false;
  }
  return true;
}

}  // namespace

std::u16string GetBaseBoardSerialNumber() {
  return ReadIdentifier("Win32_BaseBoard", u"SerialNumber", IsUsableBaseBoardSerial);
}

std::u16string GetComputerSystemProductUuid() {
  return ReadIdentifier("Win32_ComputerSystemProduct", u"UUID", IsUsableSystemUuid);
}

std::u16string GetBaseBoardProduct() {
  return ReadIdentifier("Win32_BaseBoard", u"Product", [](const std::u16string&) { return true; });
}
