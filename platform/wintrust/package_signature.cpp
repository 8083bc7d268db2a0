#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/machine/clock.h"
#include "platform/wintrust/file_signature.h"
#include "platform/wintrust/osslsigncode.h"
#include "platform/wintrust/signer_chain.h"
#include "platform/wintrust/trusted_roots.h"

// osslsigncode decides whether a package's signature is valid; OpenSSL reads who signed it
// from the extracted PKCS#7 and, when the tool refuses, tells an untrusted chain from a
// changed file.

namespace pv::platform {
namespace {

// A private folder for the tool's input and output files, removed with its content.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "pv-wintrust-XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  bool Usable() const { return !path_.empty(); }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Without the tool no package can be checked: say so once per call, loudly.
FileVerdict ToolMissing() {
  std::fprintf(stderr, "pv platform: cannot run osslsigncode (is it on PATH?): package signatures cannot be checked\n");
  return {TRUST_E_PROVIDER_UNKNOWN, {}};
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

FileVerdict VerifyPackageSignature(const std::filesystem::path& file, const std::filesystem::path& trust_store) {
  ScratchFolder scratch;
  if (!scratch.Usable()) return {CRYPT_E_FILE_ERROR, {}};
  const std::string in = file.string();
  const std::string signature_file = (scratch / "signature.p7").string();

  const int extracted = RunOsslsigncode({"extract-signature", "-in", in, "-out", signature_file});
  if (extracted == -1) return ToolMissing();
  if (extracted != 0) {
    // No signature to extract: a readable package is unsigned, anything else is no
    // package the verifier understands.
    const std::string data_file = (scratch / "content.bin").string();
    const int content = RunOsslsigncode({"extract-data", "-in", in, "-out", data_file});
    if (content == -1) return ToolMissing();
    return {content == 0 ? TRUST_E_NOSIGNATURE : TRUST_E_SUBJECT_FORM_UNKNOWN, {}};
  }

  const std::string roots = TrustedRootsPem(trust_store);
  const std::filesystem::path roots_file = scratch / "roots.pem";
  std::ofstream(roots_file, std::ios::binary) << roots;
  const std::time_t now = std::chrono::system_clock::to_time_t(clock::Now());
  const SignerChain chain = ReadSignerChain(ReadBytes(signature_file), roots, now);
  if (!chain.readable) return {TRUST_E_BAD_DIGEST, {}};

  // Revocation is never checked (the callers ask for none), so no CRL is looked for.
  const int verified = RunOsslsigncode({"verify", "-CAfile", roots_file.string(), "-TSA-CAfile", roots_file.string(),
                                        "-ignore-crl", "-ignore-cdp", "-time", std::to_string(now), "-in", in});
  if (verified == -1) return ToolMissing();
  HRESULT result = S_OK;
  if (chain.chain_result != S_OK) {
    result = chain.chain_result;
  } else if (verified != 0) {
    // The chain is sound, so what the tool refused is the signature over the content.
    result = TRUST_E_BAD_DIGEST;
  }
  return {result, chain.certificates};
}

}  // namespace pv::platform
