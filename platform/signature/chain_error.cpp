/*
 * Maps an OpenSSL chain-verification error to the nearest WinVerifyTrust result, grouping several
 * OpenSSL codes into one HRESULT and sending everything unlisted to CERT_E_CHAINING.
 */
#include "platform/signature/chain_error.h"

#include <openssl/x509_vfy.h>

#include "platform/include/winerror.h"

namespace pv::platform {

HRESULT ChainErrorResult(int x509_error) {
  switch (x509_error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    // A self-signed leaf, or a self-signed certificate in the chain that the store does not hold,
    // ends at no trusted root.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
      return CERT_E_UNTRUSTEDROOT;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
      return TRUST_E_CERT_SIGNATURE;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    // A certificate that is not yet valid shares CERT_E_EXPIRED with an expired one.
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return CERT_E_EXPIRED;
    default:
      return CERT_E_CHAINING;
  }
}

}  // namespace pv::platform
