#pragma once

#include "platform/include/win_types.h"

namespace pv::platform {

// The WinVerifyTrust result for an OpenSSL certificate-chain error (X509_V_ERR_*): an
// unknown or untrusted root, a broken certificate signature, a certificate out of its
// validity period, any other chain fault.
HRESULT ChainErrorResult(int x509_error);

}  // namespace pv::platform
