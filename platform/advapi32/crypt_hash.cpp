// CryptoAPI contexts and MD5 hashes over OpenSSL's digests.

#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"

namespace {

// One MD5 computation; the digest is stored here on the first read, and later reads copy it.
struct Hash {
  HCRYPTPROV provider = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  // Set by the first successful read of the value; from then on CryptHashData refuses more data.
  bool finished = false;
  unsigned char value[EVP_MAX_MD_SIZE] = {};
  unsigned int size = 0;
};

// Providers and hashes are numbered; a number is never given out twice.
struct CryptoObjects {
  std::mutex mutex;
  // The first number handed out; one counter serves providers and hashes, so a provider number
  // never equals a hash number.
  ULONG_PTR next = 0x100;
  // Only presence counts; every stored flag is true.
  std::map<HCRYPTPROV, bool> providers;
  std::map<HCRYPTHASH, std::shared_ptr<Hash>> hashes;
};

CryptoObjects& Objects() {
  static CryptoObjects objects;
  return objects;
}

BOOL Fail(HRESULT code) {
  SetLastError(static_cast<DWORD>(code));
  return FALSE;
}

// Returns a shared owner, so the hash outlives the lock even if CryptDestroyHash erases it in the
// meantime; null for an unknown handle.
std::shared_ptr<Hash> FindHash(HCRYPTHASH handle) {
  auto& objects = Objects();
  std::lock_guard lock(objects.mutex);
  const auto it = objects.hashes.find(handle);
  return it == objects.hashes.end() ? nullptr : it->second;
}

}  // namespace

BOOL CryptAcquireContextW(HCRYPTPROV* provider, LPCWSTR container, LPCWSTR provider_name, DWORD provider_type,
                          DWORD flags) {
  if (provider == nullptr) return Fail(E_INVALIDARG);
  *provider = 0;
  // Only verify-only contexts with no container, no provider name and type PROV_RSA_FULL are
  // accepted; anything else fails before a number is used.
  if ((flags & ~(CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) != 0) return Fail(NTE_BAD_FLAGS);
  if (provider_type != PROV_RSA_FULL) return Fail(NTE_PROV_TYPE_NOT_DEF);
  if (provider_name != nullptr) return Fail(NTE_KEYSET_NOT_DEF);
  // Key containers are not kept on this machine.
  if ((flags & CRYPT_VERIFYCONTEXT) == 0 || container != nullptr) return Fail(NTE_BAD_KEYSET);
  auto& objects = Objects();
  std::lock_guard lock(objects.mutex);
  *provider = objects.next++;
  objects.providers[*provider] = true;
  return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags) {
  if (flags != 0) return Fail(NTE_BAD_FLAGS);
  auto& objects = Objects();
  std::lock_guard lock(objects.mutex);
  // Hashes made from the provider keep working; only its entry goes. A second release of the same
  // number fails.
  if (objects.providers.erase(provider) == 0) return Fail(NTE_BAD_UID);
  return TRUE;
}

BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash) {
  if (hash == nullptr) return Fail(E_INVALIDARG);
  *hash = 0;
  if (flags != 0) return Fail(NTE_BAD_FLAGS);
  if (algorithm != CALG_MD5 || key != 0) return Fail(NTE_BAD_ALGID);
  // The digest is set up before the lock is taken; if the provider check below fails, this object
  // is dropped and no number is spent.
  auto created = std::make_shared<Hash>();
  if (!created->context || EVP_DigestInit_ex(created->context.get(), EVP_md5(), nullptr) != 1) {
    return Fail(NTE_BAD_ALGID);
  }
  auto& objects = Objects();
  std::lock_guard lock(objects.mutex);
  if (objects.providers.count(provider) == 0) return Fail(NTE_BAD_UID);
  created->provider = provider;
  *hash = objects.next++;
  objects.hashes[*hash] = created;
  return TRUE;
}

BOOL CryptHashData(HCRYPTHASH handle, const BYTE* data, DWORD length, DWORD flags) {
  const auto hash = FindHash(handle);
  if (!hash) return Fail(NTE_BAD_HASH);
  if (flags != 0) return Fail(NTE_BAD_FLAGS);
  if (hash->finished) return Fail(NTE_BAD_HASH_STATE);
  // Empty input succeeds even with null data.
  if (length == 0) return TRUE;
  if (data == nullptr) return Fail(E_INVALIDARG);
  if (EVP_DigestUpdate(hash->context.get(), data, length) != 1) return Fail(NTE_BAD_HASH);
  return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH handle, DWORD parameter, BYTE* data, DWORD* length, DWORD flags) {
  const auto hash = FindHash(handle);
  if (!hash) return Fail(NTE_BAD_HASH);
  if (flags != 0) return Fail(NTE_BAD_FLAGS);
  if (parameter != HP_HASHVAL) return Fail(NTE_BAD_TYPE);
  if (length == nullptr) return Fail(E_INVALIDARG);
  // 16 bytes for MD5. With null data only the size is reported; a buffer of 8 gets its length set
  // to 16 and ERROR_MORE_DATA.
  const DWORD size = static_cast<DWORD>(EVP_MD_get_size(EVP_md5()));
  if (data == nullptr) {
    *length = size;
    return TRUE;
  }
  if (*length < size) {
    *length = size;
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  // Reading the value ends the hash: more data would change a digest already handed out.
  if (!hash->finished) {
    if (EVP_DigestFinal_ex(hash->context.get(), hash->value, &hash->size) != 1) return Fail(NTE_BAD_HASH);
    hash->finished = true;
  }
  std::copy_n(hash->value, size, data);
  *length = size;
  return TRUE;
}

BOOL CryptDestroyHash(HCRYPTHASH handle) {
  auto& objects = Objects();
  std::lock_guard lock(objects.mutex);
  // An unknown or already destroyed handle fails; the hash's provider is not consulted.
  if (objects.hashes.erase(handle) == 0) return Fail(NTE_BAD_HASH);
  return TRUE;
}
