#pragma once

// The trust verdict on one file: what WinVerifyTrust answers and the signer's chain that
// its state then holds. A package (a compound file, as .msi packages are) is checked for
// its Authenticode signature; one of our executables (an ELF image, or any file that ends
// in our signature trailer) for its appended signature. Anything else has no form that
// can carry a signature.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/include/winerror.h"

namespace pv::platform {

struct FileVerdict {
  HRESULT result = E_FAIL;
  // The signer's chain (DER certificates, the signer first) whenever the signature could
  // be read, also when it is refused; empty otherwise.
  std::vector<std::vector<std::uint8_t>> signer_chain;
};

// Checks `file` against the trusted roots in `trust_store` at the machine clock's time.
// Codes as WinVerifyTrust documents them (platform/include/wintrust.h).
FileVerdict VerifyFileSignature(const std::filesystem::path& file, const std::filesystem::path& trust_store);

// The Authenticode check of a package file; used by VerifyFileSignature for compound files.
FileVerdict VerifyPackageSignature(const std::filesystem::path& file, const std::filesystem::path& trust_store);

}  // namespace pv::platform
