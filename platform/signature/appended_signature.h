#pragma once

// The signature of our executables: a detached CMS (PKCS#7) signature over every byte
// before it, appended with its own trailer (see platform/kernel32/executable_layout.h).
// The check answers as WinVerifyTrust would for an Authenticode signature, and names the
// signer as CertGetNameStringW renders it, so that the trust check can compare it with
// the trusted publishers.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/include/winerror.h"

namespace pv::platform {

struct SigningKey {
  std::filesystem::path certificate;  // PEM
  std::filesystem::path private_key;  // PEM
};

// The file with a signature by `key` appended; a signature it already carries is
// replaced. Throws std::runtime_error when the key cannot be used or the file's signature
// trailer is corrupt.
std::vector<std::uint8_t> SignExecutable(std::span<const std::uint8_t> file, const SigningKey& key);

struct SignatureCheck {
  // S_OK, or TRUST_E_NOSIGNATURE (no signature), TRUST_E_BAD_DIGEST (the file or the
  // signature was changed or is malformed), CERT_E_UNTRUSTEDROOT (the chain does not end
  // at a trusted root), CERT_E_EXPIRED, TRUST_E_CERT_SIGNATURE (a certificate of the
  // chain was changed), CERT_E_WRONG_USAGE (not a code-signing certificate),
  // CERT_E_CHAINING (any other chain fault), CRYPT_E_FILE_ERROR (unreadable).
  HRESULT result = E_FAIL;
  // The signer's subject ("C=DE, S=..., CN=..."); set when the result is S_OK.
  std::u16string signer_subject;
};

// Checks a file against the trusted roots in `trust_store` (a folder of PEM files), at the
// machine clock's time.
SignatureCheck VerifyExecutableSignature(const std::filesystem::path& file, const std::filesystem::path& trust_store);

// The same against the machine root's trust store. Throws MachineRootError when there is no
// usable machine root.
SignatureCheck VerifyExecutableSignature(const std::filesystem::path& file);

}  // namespace pv::platform
