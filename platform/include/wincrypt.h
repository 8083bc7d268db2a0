#pragma once

// crypt32: the certificate functions the setup program calls. A certificate context
// carries the certificate's DER encoding; the members below are the ones callers read.

#include "platform/include/win_types.h"

inline constexpr DWORD X509_ASN_ENCODING = 0x00000001;
inline constexpr DWORD PKCS_7_ASN_ENCODING = 0x00010000;

struct CERT_CONTEXT {
  DWORD dwCertEncodingType;  // X509_ASN_ENCODING | PKCS_7_ASN_ENCODING
  BYTE* pbCertEncoded;       // the certificate, DER
  DWORD cbCertEncoded;
};
using PCERT_CONTEXT = CERT_CONTEXT*;
using PCCERT_CONTEXT = const CERT_CONTEXT*;

// CertGetNameStringW name type and its string type (pointed to by pvTypePara).
inline constexpr DWORD CERT_NAME_RDN_TYPE = 2;
inline constexpr DWORD CERT_X500_NAME_STR = 3;

// The certificate's subject as text, written into `pszNameString` (always terminated when
// cchNameString > 0, cut short when it does not fit). Returns the characters written with
// the terminator, or the size needed with it when pszNameString is null or cchNameString is
// 0. Available: CERT_NAME_RDN_TYPE with CERT_X500_NAME_STR and flags 0 (the subject,
// "C=DE, S=..., CN=..." in the certificate's order). A null or unreadable certificate gives
// the empty name (1); any other name type, string type or flag gives the empty name with
// ERROR_NOT_SUPPORTED as the last error.
DWORD CertGetNameStringW(PCCERT_CONTEXT pCertContext, DWORD dwType, DWORD dwFlags, void* pvTypePara,
                         LPWSTR pszNameString, DWORD cchNameString);
