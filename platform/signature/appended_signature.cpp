/*
 * Signs an executable by appending a detached CMS signature over every byte before the trailer,
 * and verifies such files. Verification finds the trailing block and parses its DER. It checks the
 * signature over the preceding bytes without the chain, then takes the single signer and checks
 * its chain against PEM roots in a trust-store folder, at the machine clock's time. Every outcome
 * is an HRESULT, and the signer's subject comes back only on S_OK. Each entry point clears
 * OpenSSL's per-thread error queue on exit.
 */
#include "platform/signature/chain_error.h"
#include "platform/signature/appended_signature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/kernel32/executable_layout.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine_root.h"
#include "platform/signature/openssl_owners.h"
#include "platform/signature/trust_store.h"
#include "platform/signature/x500_name.h"

namespace pv::platform {
namespace {

using namespace openssl;  // the owners of OpenSSL objects

// A read-only memory BIO over the caller's bytes, which must outlive it.
Bio MemoryBio(std::span<const std::uint8_t> bytes) {
  return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// Builds a store from every regular file in the folder; a missing or unreadable folder ends the
// listing without throwing, so the store is empty and every chain ends at an untrusted root.
Store LoadTrustedRoots(const std::filesystem::path& folder) {
  Store store(X509_STORE_new());
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  // Sorted so that certificates are added in the same order on every machine.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    Bio bio(BIO_new_file(file.c_str(), "r"));
    // A file may hold several PEM certificates; reading stops at the first that does not parse,
    // and the errors this leaves are cleared when the caller's ClearErrorsOnExit runs.
    while (bio) {
      Certificate certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
      if (!certificate) break;
      // The store keeps its own reference, so freeing certificate afterwards is fine; the result
      // is not checked, so a duplicate root only stays in the store once.
      X509_STORE_add_cert(store.get(), certificate.get());
    }
  }
  return store;
}

// Whether the signer's chain ends at a trusted root, at the machine's time.
HRESULT CheckChain(X509* signer, STACK_OF(X509) * carried, const std::filesystem::path& trust_store) {
  Store store = LoadTrustedRoots(trust_store);
  StoreContext context(X509_STORE_CTX_new());
  // Failing to create or set up the store and context counts as a general chain failure.
  if (!store || !context || X509_STORE_CTX_init(context.get(), store.get(), signer, carried) != 1) {
    return CERT_E_CHAINING;
  }
  // Validity is judged at the machine clock's time, so expiry follows that clock rather than the
  // host's.
  X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(context.get()),
                             std::chrono::system_clock::to_time_t(clock::Now()));
  if (X509_verify_cert(context.get()) != 1) return ChainErrorResult(X509_STORE_CTX_get_error(context.get()));
  // A certificate that limits its use must allow code signing.
  if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) && !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN)) {
    return CERT_E_WRONG_USAGE;
  }
  return S_OK;
}

// Encodes the subject name as DER and renders it with X500NameString; an encoding or rendering
// failure gives an empty string.
std::u16string SubjectOf(X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509_NAME(X509_get_subject_name(certificate), &der);
  if (length <= 0) return {};
  const auto text = X500NameString(std::span(der, static_cast<std::size_t>(length)));
  OPENSSL_free(der);
  return text.value_or(u"");
}

SignatureCheck Verify(std::span<const std::uint8_t> file, const std::filesystem::path& trust_store) {
  ClearErrorsOnExit clear;
  const TrailingBlock signature = FindTrailingBlock(file, kSignatureMagic);
  // A corrupt trailer is reported like changed content, not as a missing signature.
  if (signature.state == TrailingBlock::State::kAbsent) return {TRUST_E_NOSIGNATURE, {}};
  if (signature.state == TrailingBlock::State::kCorrupt) return {TRUST_E_BAD_DIGEST, {}};

  const unsigned char* cursor = signature.block.data();
  // d2i advances cursor past what it parsed, so the check that cursor reached the block's end
  // rejects trailing bytes after the DER.
  Cms cms(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signature.block.size())));
  if (!cms || cursor != signature.block.data() + signature.block.size() ||
      OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
    return {TRUST_E_BAD_DIGEST, {}};
  }
  // First the signature over the bytes, then, apart, the signer's chain: the two faults
  // have different answers.
  Bio content = MemoryBio(signature.before);
  // CMS_BINARY matches the signing flags, so the bytes are compared unaltered;
  // CMS_NO_SIGNER_CERT_VERIFY leaves the chain to CheckChain so that chain failures get their own
  // codes.
  if (CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
    return {TRUST_E_BAD_DIGEST, {}};
  }
  // Read only after CMS_verify has matched the signer certificates; the stack is freed but its
  // certificates still belong to cms, so signer stays valid while cms lives. Zero or several
  // signers are refused.
  STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
  const bool one_signer = signers && sk_X509_num(signers) == 1;
  X509* signer = one_signer ? sk_X509_value(signers, 0) : nullptr;
  sk_X509_free(signers);
  if (!signer) return {TRUST_E_BAD_DIGEST, {}};

  // Certificates carried in the signature serve as untrusted intermediates for the chain.
  Certificates carried(CMS_get1_certs(cms.get()));
  const HRESULT chain = CheckChain(signer, carried.get(), trust_store);
  if (chain != S_OK) return {chain, {}};
  return {S_OK, SubjectOf(signer)};
}

}  // namespace

std::vector<std::uint8_t> SignExecutable(std::span<const std::uint8_t> file, const SigningKey& key) {
  ClearErrorsOnExit clear;
  const TrailingBlock existing = FindTrailingBlock(file, kSignatureMagic);
  if (existing.state == TrailingBlock::State::kCorrupt) throw std::runtime_error("the file's signature trailer is corrupt");
  // Only the bytes before any existing signature are signed and copied out, so signing an already
  // signed file drops the old signature.
  const std::span<const std::uint8_t> content = existing.before;

  Bio certificate_file(BIO_new_file(key.certificate.c_str(), "r"));
  Certificate certificate(certificate_file ? PEM_read_bio_X509(certificate_file.get(), nullptr, nullptr, nullptr)
                                           : nullptr);
  Bio key_file(BIO_new_file(key.private_key.c_str(), "r"));
  PrivateKey private_key(key_file ? PEM_read_bio_PrivateKey(key_file.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!certificate || !private_key) {
    throw std::runtime_error("cannot read the signing certificate " + key.certificate.string() + " or its key " +
                             key.private_key.string());
  }
  Bio data = MemoryBio(content);
  // Detached, so the content is not embedded; the signer's certificate is included, which is how
  // verification finds the signer later. A key that does not match the certificate makes this
  // fail, and the length check turns that into an exception.
  Cms cms(CMS_sign(certificate.get(), private_key.get(), nullptr, data.get(),
                   CMS_BINARY | CMS_DETACHED | CMS_NOSMIMECAP));
  unsigned char* der = nullptr;
  const int length = cms ? i2d_CMS_ContentInfo(cms.get(), &der) : -1;
  if (length <= 0) throw std::runtime_error("signing failed: the key does not match the certificate?");
  std::vector<std::uint8_t> out(content.begin(), content.end());
  AppendBlock(out, std::span(der, static_cast<std::size_t>(length)), kSignatureMagic);
  OPENSSL_free(der);
  return out;
}

SignatureCheck VerifyExecutableSignature(const std::filesystem::path& file, const std::filesystem::path& trust_store) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened or read is CRYPT_E_FILE_ERROR; an empty file still goes on to
  // Verify.
  if (!in) return {CRYPT_E_FILE_ERROR, {}};
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return {CRYPT_E_FILE_ERROR, {}};
  return Verify(bytes, trust_store);
}

SignatureCheck VerifyExecutableSignature(const std::filesystem::path& file) {
  return VerifyExecutableSignature(file, TrustStoreFolder(MachineRoot()));
}

}  // namespace pv::platform
