/*
 * Tests CertGetNameStringW against test certificates that are read as PEM and passed as DER. The
 * tests cover the size probe and read of a publisher's and a root CA's subject, and truncation
 * into small buffers. They also check the empty name for a missing or unreadable certificate, and
 * refusal of every other name form.
 */
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/wincrypt.h"
#include "platform/include/winerror.h"

namespace {

constexpr std::u16string_view kPublisher = u"C=DE, S=Helmsrode, L=Helmsrode, O=Tarnwick GmbH, CN=Tarnwick GmbH";

// Returns an empty vector when the file is missing or holds no certificate, since the length is
// then 0.
std::vector<BYTE> CertificateDer(const char* name) {
  const std::filesystem::path file = std::filesystem::path(PV_TEST_PKI_DIR) / name;
  BIO* bio = BIO_new_file(file.c_str(), "r");
  X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  unsigned char* der = nullptr;
  const int length = certificate ? i2d_X509(certificate, &der) : 0;
  X509_free(certificate);
  std::vector<BYTE> bytes(der, der + std::max(length, 0));
  OPENSSL_free(der);
  return bytes;
}

class CertificateName : public ::testing::Test {
 protected:
  std::vector<BYTE> der_ = CertificateDer("test-publisher.pem");
  // Declared after der_, so it is built from the bytes already loaded.
  CERT_CONTEXT context_{X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der_.data(), static_cast<DWORD>(der_.size())};
  DWORD x500_ = CERT_X500_NAME_STR;
};

TEST_F(CertificateName, SizeProbeThenReadGivesTheSubjectInCertificateOrder) {
  ASSERT_FALSE(der_.empty());
  const DWORD size = CertGetNameStringW(&context_, CERT_NAME_RDN_TYPE, 0, &x500_, nullptr, 0);
  // The probe counts the terminator.
  ASSERT_EQ(size, kPublisher.size() + 1);
  std::u16string name(size, u'?');
  EXPECT_EQ(CertGetNameStringW(&context_, CERT_NAME_RDN_TYPE, 0, &x500_, name.data(), size), size);
  EXPECT_EQ(name.back(), u'\0');
  name.pop_back();
  EXPECT_EQ(name, kPublisher);
  // The root CA's subject has no state or locality.
  auto root = CertificateDer("test-root-ca.pem");
  const CERT_CONTEXT root_context{X509_ASN_ENCODING, root.data(), static_cast<DWORD>(root.size())};
  char16_t buffer[100];
  // 52 characters plus the terminator.
  ASSERT_EQ(CertGetNameStringW(&root_context, CERT_NAME_RDN_TYPE, 0, &x500_, buffer, 100), 53u);
  EXPECT_EQ(std::u16string(buffer), u"C=DE, O=Tarnwick GmbH Test, CN=Tarnwick Test Root CA");
}

TEST_F(CertificateName, ASmallBufferGetsATerminatedPrefix) {
  char16_t buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  // With room for 5 characters, 4 plus the NUL are written and 5 is returned; buffer[5] shows that
  // nothing past the count is touched.
  EXPECT_EQ(CertGetNameStringW(&context_, CERT_NAME_RDN_TYPE, 0, &x500_, buffer, 5), 5u);
  EXPECT_EQ(std::u16string(buffer), u"C=DE");
  EXPECT_EQ(buffer[5], u'x');
  // A one-character buffer gets only the terminator.
  EXPECT_EQ(CertGetNameStringW(&context_, CERT_NAME_RDN_TYPE, 0, &x500_, buffer, 1), 1u);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST_F(CertificateName, NoCertificateOrAnUnreadableOneGivesTheEmptyName) {
  char16_t buffer[8] = {u'x'};
  EXPECT_EQ(CertGetNameStringW(nullptr, CERT_NAME_RDN_TYPE, 0, &x500_, buffer, 8), 1u);
  EXPECT_EQ(buffer[0], u'\0');
  // Half the DER does not parse, so the probe asks only for room for the terminator.
  std::vector<BYTE> cut(der_.begin(), der_.begin() + der_.size() / 2);
  const CERT_CONTEXT broken{X509_ASN_ENCODING, cut.data(), static_cast<DWORD>(cut.size())};
  EXPECT_EQ(CertGetNameStringW(&broken, CERT_NAME_RDN_TYPE, 0, &x500_, nullptr, 0), 1u);
  const CERT_CONTEXT empty{X509_ASN_ENCODING, nullptr, 0};
  EXPECT_EQ(CertGetNameStringW(&empty, CERT_NAME_RDN_TYPE, 0, &x500_, nullptr, 0), 1u);
}

TEST_F(CertificateName, OtherNameFormsAreRefusedAsNotSupported) {
  DWORD simple = 1;  // CERT_SIMPLE_NAME_STR
  struct Case {
    DWORD type;
    DWORD flags;
    void* para;
  } const cases[] = {
      {CERT_NAME_RDN_TYPE, 0, &simple},
      {CERT_NAME_RDN_TYPE, 0, nullptr},
      {CERT_NAME_RDN_TYPE, 1 /* the issuer */, &x500_},
      {4 /* CERT_NAME_ATTR_TYPE */, 0, &x500_},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    char16_t buffer[8] = {u'x'};
    // An unsupported form still writes an empty name and returns 1, leaving ERROR_NOT_SUPPORTED as
    // the last error.
    EXPECT_EQ(CertGetNameStringW(&context_, c.type, c.flags, c.para, buffer, 8), 1u) << c.type << " " << c.flags;
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  }
}

}  // namespace
