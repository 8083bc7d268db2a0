/*
 * Renders a certificate's subject as an X.500 string, the only name form CertGetNameStringW
 * supports. The DER certificate is parsed with OpenSSL, and its subject is re-encoded and handed
 * to X500NameString; any failure gives the empty name. A null buffer or zero length returns the
 * needed count, terminator included.
 */
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/include/kernel32.h"
#include "platform/include/wincrypt.h"
#include "platform/signature/x500_name.h"

namespace {

// The subject of a DER certificate as Windows renders it in X.500 form; empty when the
// certificate does not parse.
std::u16string SubjectText(const BYTE* der, DWORD size) {
  if (!der || size == 0) return {};
  const unsigned char* cursor = der;
  std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &cursor, static_cast<long>(size)),
                                                          X509_free);
  if (!certificate) return {};
  unsigned char* name = nullptr;
  const int length = i2d_X509_NAME(X509_get_subject_name(certificate.get()), &name);
  if (length <= 0) return {};
  const auto text = pv::platform::X500NameString(std::span(name, static_cast<std::size_t>(length)));
  OPENSSL_free(name);
  return text.value_or(u"");
}

}  // namespace

DWORD CertGetNameStringW(PCCERT_CONTEXT pCertContext, DWORD dwType, DWORD dwFlags, void* pvTypePara,
                         LPWSTR pszNameString, DWORD cchNameString) {
  std::u16string text;
  // Only the subject as an X.500 string is supported: RDN type, no flags, and pvTypePara pointing
  // at CERT_X500_NAME_STR; anything else leaves the name empty.
  const bool supported = dwType == CERT_NAME_RDN_TYPE && dwFlags == 0 && pvTypePara &&
                         *static_cast<const DWORD*>(pvTypePara) == CERT_X500_NAME_STR;
  if (!supported) {
    SetLastError(ERROR_NOT_SUPPORTED);
  } else if (pCertContext) {
    try {
      text = SubjectText(pCertContext->pbCertEncoded, pCertContext->cbCertEncoded);
    } catch (const std::bad_alloc&) {
      text.clear();
    }
  }
  if (!pszNameString || cchNameString == 0) return static_cast<DWORD>(text.size() + 1);
  // Copies as much as fits before the terminator: a 5-character buffer takes 4 characters and the
  // NUL, and 5 is returned.
  const std::size_t written = std::min<std::size_t>(text.size(), cchNameString - 1);
  std::copy_n(text.begin(), written, pszNameString);
  pszNameString[written] = u'\0';
  return static_cast<DWORD>(written + 1);
}
