// GUIDs: random generation and the registry's braced text form.

#include <cstring>

#include "platform/include/bcrypt.h"
#include "platform/include/ole32.h"

namespace {

constexpr int kGuidTextLength = 38;  // without the NUL
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// The bytes in text order: Data1..Data3 as numbers, then Data4 as it is.
void WriteHex(char16_t*& out, std::uint64_t value, int digits) {
  // Emits the highest digit first; for example, 0x1D2A with 4 digits writes 1, D, 2, A.
  for (int i = digits - 1; i >= 0; --i) *out++ = kHexDigits[(value >> (i * 4)) & 0xF];
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Consumes exactly digits characters and stops at the first bad one. A NUL is a bad digit, so a
// short string fails without reading past its end.
bool ReadHex(const char16_t*& in, int digits, std::uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = HexValue(*in++);
    if (digit < 0) return false;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid) {
  if (guid == nullptr) return E_INVALIDARG;
  BYTE bytes[16];
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != STATUS_SUCCESS) return E_FAIL;
  std::memcpy(guid, bytes, sizeof bytes);
  // Keeps the low 12 bits of Data3 and forces its top digit to 4, so the third group of the text
  // always starts with 4.
  guid->Data3 = static_cast<std::uint16_t>((guid->Data3 & 0x0FFF) | 0x4000);   // version 4
  // The top two bits of Data4[0] become 10, so the fourth group starts with 8, 9, A or B.
  guid->Data4[0] = static_cast<std::uint8_t>((guid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
  // Needs room for 39 units, the 38 characters plus NUL; with less it writes nothing and returns
  // 0.
  if (buffer == nullptr || size < kGuidTextLength + 1) return 0;
  char16_t* out = buffer;
  *out++ = u'{';
  WriteHex(out, guid.Data1, 8);
  *out++ = u'-';
  WriteHex(out, guid.Data2, 4);
  *out++ = u'-';
  WriteHex(out, guid.Data3, 4);
  *out++ = u'-';
  WriteHex(out, guid.Data4[0], 2);
  WriteHex(out, guid.Data4[1], 2);
  *out++ = u'-';
  // Data4 is written as 2 bytes, a hyphen, then 6 bytes, giving the 4-12 grouping of the text
  // form.
  for (int i = 2; i < 8; ++i) WriteHex(out, guid.Data4[i], 2);
  *out++ = u'}';
  *out = 0;
  return kGuidTextLength + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (text == nullptr) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidTextLength + 1) * sizeof(char16_t)));
  if (*text == nullptr) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *text, kGuidTextLength + 1);
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  if (text == nullptr) return CO_E_CLASSSTRING;
  const char16_t* in = text;
  GUID result{};
  std::uint64_t value = 0;
  // Each step runs only while the previous ones succeeded, so reading stops at the first mismatch
  // and never passes the NUL. Fields stored after a failure are never used, because result is
  // copied out only when ok holds.
  bool ok = *in++ == u'{' && ReadHex(in, 8, value);
  result.Data1 = static_cast<std::uint32_t>(value);
  ok = ok && *in++ == u'-' && ReadHex(in, 4, value);
  result.Data2 = static_cast<std::uint16_t>(value);
  ok = ok && *in++ == u'-' && ReadHex(in, 4, value);
  result.Data3 = static_cast<std::uint16_t>(value);
  ok = ok && *in++ == u'-';
  for (int i = 0; ok && i < 8; ++i) {
    // This is the hyphen between Data4[1] and Data4[2].
    if (i == 2) ok = *in++ == u'-';
    ok = ok && ReadHex(in, 2, value);
    result.Data4[i] = static_cast<std::uint8_t>(value);
  }
  // The closing brace must be followed by the end of the string, so trailing characters fail.
  ok = ok && *in++ == u'}' && *in == 0;
  if (!ok) return CO_E_CLASSSTRING;
  *clsid = result;
  return S_OK;
}
