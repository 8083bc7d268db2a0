/*
 * Checks X500NameString against the text expected for Windows. Render builds a name with OpenSSL
 * from attribute triples, DER-encodes it and passes the bytes on, and each case compares the
 * result. A second test feeds it bytes that are not a name.
 */
#include "platform/signature/x500_name.h"

#include <openssl/x509.h>

#include <gtest/gtest.h>

namespace pv::platform {
namespace {

struct Attribute {
  const char* field;  // short name or dotted OID
  const char* value;
  int set;            // 0: a new relative name; -1: joins the previous one
};

// Each entry is appended at the end (location -1), so the encoded order is the list order. A `set`
// of -1 puts an entry in the same relative name as the entry before it.
std::optional<std::u16string> Render(std::initializer_list<Attribute> attributes) {
  X509_NAME* name = X509_NAME_new();
  for (const auto& a : attributes) {
    X509_NAME_add_entry_by_txt(name, a.field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(a.value), -1, -1,
                               a.set);
  }
  unsigned char* der = nullptr;
  const int length = i2d_X509_NAME(name, &der);
  auto text = X500NameString(std::span(der, static_cast<std::size_t>(length)));
  OPENSSL_free(der);
  X509_NAME_free(name);
  return text;
}

TEST(X500Name, RendersAsWindowsDoes) {
  struct Case {
    std::initializer_list<Attribute> name;
    std::u16string expected;
  };
  // Only the "CN=one"/"O=two" case shares a relative name, so it is joined by " + "; every other
  // case uses 0 and is joined by ", ".
  const Case cases[] = {
      {{{"C", "DE", 0}, {"ST", "Helmsrode", 0}, {"L", "Helmsrode", 0}, {"O", "Tarnwick GmbH", 0},
        {"CN", "Tarnwick GmbH", 0}},
       u"C=DE, S=Helmsrode, L=Helmsrode, O=Tarnwick GmbH, CN=Tarnwick GmbH"},
      // certificate order, not a canonical one
      {{{"CN", "Tarnwick GmbH", 0}, {"OU", "Tarnwick GmbH", 0}, {"C", "DE", 0}},
       u"CN=Tarnwick GmbH, OU=Tarnwick GmbH, C=DE"},
      {{{"O", "Tarnwick, GmbH", 0}}, u"O=\"Tarnwick, GmbH\""},
      {{{"O", " padded", 0}}, u"O=\" padded\""},
      {{{"O", "say \"hi\"", 0}}, u"O=\"say \"\"hi\"\"\""},
      {{{"O", "a=b", 0}, {"CN", "x#y", 0}}, u"O=\"a=b\", CN=\"x#y\""},
      {{{"CN", "Ünïcode Ltd", 0}}, u"CN=Ünïcode Ltd"},
      {{{"CN", "one", 0}, {"O", "two", -1}}, u"CN=one + O=two"},
      {{{"emailAddress", "a@b.test", 0}, {"DC", "test", 0}, {"1.2.3.4", "x", 0}},
       u"E=a@b.test, DC=test, OID.1.2.3.4=x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Render(c.name), c.expected);
}

TEST(X500Name, RefusesBytesThatAreNoName) {
  const std::uint8_t garbage[] = {0x30, 0x05, 0x31, 0x7F, 0x00};
  // These bytes do not parse as a complete name, so the result is nullopt rather than partial
  // text.
  EXPECT_EQ(X500NameString(garbage), std::nullopt);
  EXPECT_EQ(X500NameString({}), std::nullopt);
}

}  // namespace
}  // namespace pv::platform
