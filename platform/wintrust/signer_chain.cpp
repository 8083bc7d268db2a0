/*
 * Parses a DER PKCS#7 signed-data blob, finds its one signer among the certificates it carries,
 * and builds that signer's chain with OpenSSL against PEM roots at a given time. OpenSSL's
 * verdict, plus a code-signing usage check, becomes a WinVerifyTrust code. The built chain is
 * returned as DER; when no chain can be built, the signer's certificate is returned alone.
 */
#include "platform/wintrust/signer_chain.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "platform/signature/chain_error.h"
#include "platform/signature/openssl_owners.h"

namespace pv::platform {
namespace {

using namespace openssl;  // the owners of OpenSSL objects

// Adds each certificate read from the PEM text to a new store and stops at the first block that
// does not parse, so empty text gives a store with no roots. X509_STORE_add_cert takes its own
// reference, so each certificate's owner may free it.
Store LoadRoots(std::string_view pem) {
  Store store(X509_STORE_new());
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  while (store && bio) {
    Certificate certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) break;
    X509_STORE_add_cert(store.get(), certificate.get());
  }
  return store;
}

// Given a null buffer, i2d_X509 allocates one; the bytes are copied out and the buffer freed. A
// failed encoding gives an empty vector.
std::vector<std::uint8_t> Der(X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  if (length <= 0) return {};
  std::vector<std::uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

}  // namespace

SignerChain ReadSignerChain(std::span<const std::uint8_t> pkcs7_der, std::string_view trusted_roots_pem,
                            std::time_t at) {
  ClearErrorsOnExit clear;
  SignerChain chain;
  const unsigned char* cursor = pkcs7_der.data();
  Pkcs7 pkcs7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(pkcs7_der.size())));
  // Anything other than signed data, or signed data without its sign part, returns with readable
  // still false.
  if (!pkcs7 || !PKCS7_type_is_signed(pkcs7.get()) || !pkcs7->d.sign) return chain;
  STACK_OF(X509)* carried = pkcs7->d.sign->cert;
  // The signer's certificate is looked up among the carried ones only.
  STACK_OF(X509)* signers = PKCS7_get0_signers(pkcs7.get(), nullptr, 0);
  // No signer or several signers both count as unreadable. Only the stack is freed here; the
  // signer pointer belongs to pkcs7, which lives until return.
  X509* signer = signers && sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
  sk_X509_free(signers);
  if (!signer) return chain;
  chain.readable = true;

  Store store = LoadRoots(trusted_roots_pem);
  StoreContext context(X509_STORE_CTX_new());
  // When the store or context cannot be set up, the result is readable, chain_result stays
  // CERT_E_CHAINING, and only the signer's certificate is given.
  if (!store || !context || X509_STORE_CTX_init(context.get(), store.get(), signer, carried) != 1) {
    chain.certificates.push_back(Der(signer));
    return chain;
  }
  X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(context.get()), at);
  if (X509_verify_cert(context.get()) == 1) {
    // A certificate that limits its use must allow code signing.
    const bool code_signing = !(X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) ||
                              (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN);
    chain.chain_result = code_signing ? S_OK : CERT_E_WRONG_USAGE;
  } else {
    chain.chain_result = ChainErrorResult(X509_STORE_CTX_get_error(context.get()));
  }
  // The chain is owned here; after a refusal it holds as far as the builder got. If it is absent
  // or empty, the result falls back to the signer alone, so a readable result always holds at
  // least one entry.
  Certificates built(X509_STORE_CTX_get1_chain(context.get()));
  if (built && sk_X509_num(built.get()) > 0) {
    for (int i = 0; i < sk_X509_num(built.get()); ++i) chain.certificates.push_back(Der(sk_X509_value(built.get(), i)));
  } else {
    chain.certificates.push_back(Der(signer));
  }
  return chain;
}

}  // namespace pv::platform
