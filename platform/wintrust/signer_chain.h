#pragma once

// The signer of a PKCS#7 signature (an Authenticode signature of a package, or the CMS
// signature appended to our executables) and its certificate chain towards the trusted
// roots. This reads who signed; whether the signature covers the file is the verifier's
// business.

#include <cstdint>
#include <ctime>
#include <span>
#include <string_view>
#include <vector>

#include "platform/include/winerror.h"

namespace pv::platform {

struct SignerChain {
  // False when the bytes are no PKCS#7 signed data with exactly one signer whose
  // certificate they carry.
  bool readable = false;
  // S_OK when the chain ends at a trusted root at the given time, else the WinVerifyTrust
  // code of the fault (CERT_E_UNTRUSTEDROOT, CERT_E_EXPIRED, TRUST_E_CERT_SIGNATURE,
  // CERT_E_WRONG_USAGE, CERT_E_CHAINING).
  HRESULT chain_result = CERT_E_CHAINING;
  // DER certificates: the signer first, then its issuers as far as the chain was built.
  std::vector<std::vector<std::uint8_t>> certificates;
};

SignerChain ReadSignerChain(std::span<const std::uint8_t> pkcs7_der, std::string_view trusted_roots_pem,
                            std::time_t at);

}  // namespace pv::platform
