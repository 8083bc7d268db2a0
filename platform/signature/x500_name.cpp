/*
 * Turns a DER-encoded X.509 Name into Windows-style text. X500NameString parses the name and walks
 * its entries in encoded order. For each entry it writes the key from AttributeKey, then "=", then
 * the value converted from UTF-8 to UTF-16 and quoted by QuoteIfNeeded.
 */
#include "platform/signature/x500_name.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <memory>
#include <string_view>

#include "platform/machine/text.h"

namespace pv::platform {
namespace {

// The attribute keys Windows writes; other attributes appear as "OID.<dotted>".
std::string AttributeKey(const ASN1_OBJECT* object) {
  static constexpr std::pair<int, const char*> kKeys[] = {
      {NID_commonName, "CN"},
      {NID_surname, "SN"},
      {NID_serialNumber, "SERIALNUMBER"},
      {NID_countryName, "C"},
      {NID_localityName, "L"},
      {NID_stateOrProvinceName, "S"},
      {NID_streetAddress, "STREET"},
      {NID_organizationName, "O"},
      {NID_organizationalUnitName, "OU"},
      {NID_title, "T"},
      {NID_givenName, "G"},
      {NID_initials, "I"},
      {NID_pkcs9_emailAddress, "E"},
      {NID_domainComponent, "DC"},
      {NID_postalCode, "PostalCode"},
  };
  const int nid = OBJ_obj2nid(object);
  for (const auto& [key_nid, key] : kKeys) {
    if (key_nid == nid) return key;
  }
  char dotted[128];
  OBJ_obj2txt(dotted, sizeof dotted, object, 1);
  return std::string("OID.") + dotted;
}

std::u16string QuoteIfNeeded(const std::u16string& value) {
  constexpr std::u16string_view kSpecial = u",+=\"<>#;\r\n";
  // An empty value is quoted too and becomes "" (two quote characters). " padded" starts with a
  // blank and "a=b" holds '=', so both get quotes.
  const bool needs = value.empty() || value.front() == u' ' || value.back() == u' ' ||
                     value.find_first_of(kSpecial) != std::u16string::npos;
  if (!needs) return value;
  std::u16string quoted = u"\"";
  for (const char16_t c : value) {
    // Each inner quote is doubled, so say "hi" becomes "say ""hi""" inside the outer quotes.
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  return quoted + u"\"";
}

}  // namespace

std::optional<std::u16string> X500NameString(std::span<const std::uint8_t> der_name) {
  const unsigned char* cursor = der_name.data();
  std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)> name(
      d2i_X509_NAME(nullptr, &cursor, static_cast<long>(der_name.size())), X509_NAME_free);
  if (!name) return std::nullopt;
  std::u16string text;
  // Entries of one multi-valued relative name share a set number, so repeating the previous number
  // selects " + ". For example, sets 0, 0, 1 give "A + B, C".
  int previous_set = -1;
  for (int i = 0; i < X509_NAME_entry_count(name.get()); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name.get(), i);
    const int set = X509_NAME_ENTRY_set(entry);
    if (i > 0) text += set == previous_set ? u" + " : u", ";
    previous_set = set;
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    // A value that cannot be converted fails the whole name instead of being left out.
    if (length < 0) return std::nullopt;
    const std::string value(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    text += ToUtf16(AttributeKey(X509_NAME_ENTRY_get_object(entry))) + u"=" + QuoteIfNeeded(ToUtf16(value));
  }
  return text;
}

}  // namespace pv::platform
