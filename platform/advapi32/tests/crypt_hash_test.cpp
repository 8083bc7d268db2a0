// MD5 through CryptoAPI: the known vectors, the digest protocol and the refusals.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"

namespace {

std::string Hex(const BYTE* bytes, DWORD size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (DWORD i = 0; i < size; ++i) {
    // The high nibble comes first, then the low one: byte 0x9f becomes "9f".
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xF];
  }
  return text;
}

class CryptHash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT));
  }
  void TearDown() override { EXPECT_TRUE(CryptReleaseContext(provider_, 0)); }

  // Hashes `pieces` one CryptHashData call each.
  std::string Md5(const std::vector<std::string>& pieces) {
    HCRYPTHASH hash = 0;
    // These checks are EXPECT rather than ASSERT because Md5 returns a value. The test goes on,
    // and the digest comparison reports the mismatch.
    EXPECT_TRUE(CryptCreateHash(provider_, CALG_MD5, 0, 0, &hash));
    for (const auto& piece : pieces) {
      EXPECT_TRUE(
          CryptHashData(hash, reinterpret_cast<const BYTE*>(piece.data()), static_cast<DWORD>(piece.size()), 0));
    }
    // An MD5 digest is 16 bytes, which is the room passed in through size.
    BYTE digest[16] = {};
    DWORD size = sizeof digest;
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0));
    EXPECT_TRUE(CryptDestroyHash(hash));
    return Hex(digest, size);
  }

  HCRYPTPROV provider_ = 0;
};

TEST_F(CryptHash, KnownVectors) {
  struct {
    std::vector<std::string> pieces;
    std::string digest;
  } const cases[] = {
      {{}, "d41d8cd98f00b204e9800998ecf8427e"},
      {{""}, "d41d8cd98f00b204e9800998ecf8427e"},
      {{"a"}, "0cc175b9c0f1b6a831c399e269772661"},
      {{"abc"}, "900150983cd24fb0d6963f7d28e17f72"},
      {{"a", "b", "c"}, "900150983cd24fb0d6963f7d28e17f72"},
      {{"message digest"}, "f96b697d7cb7938d525a2f31aaf161d0"},
      {{"abcdefghijklmnopqrstuvwxyz"}, "c3fcd3d76192e4007dfb496cca67e13b"},
      {{"12345678901234567890123456789012345678901234567890123456789012345678901234567890"},
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // Each case passes its pieces one CryptHashData call apiece. No pieces and one empty piece both
  // give the empty-message digest, and "a", "b", "c" gives the digest of "abc", showing that
  // successive calls append.
  for (const auto& c : cases) EXPECT_EQ(Md5(c.pieces), c.digest);
}

TEST_F(CryptHash, DigestProtocol) {
  HCRYPTHASH hash = 0;
  ASSERT_TRUE(CryptCreateHash(provider_, CALG_MD5, 0, 0, &hash));
  ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("abc"), 3, 0));
  DWORD size = 0;
  // A null buffer asks only for the size, which comes back as 16.
  ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, nullptr, &size, 0));
  EXPECT_EQ(size, 16u);
  BYTE small[8];
  size = sizeof small;
  // An 8-byte buffer is refused with ERROR_MORE_DATA, and size is still set to the 16 needed,
  // which the next call reuses.
  EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, small, &size, 0));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(size, 16u);
  BYTE digest[16];
  ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0));
  BYTE again[16];
  ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, again, &size, 0));  // the same value twice
  EXPECT_EQ(Hex(digest, 16), Hex(again, 16));
  // Once the value has been read the hash is finished, so further data is refused with
  // NTE_BAD_HASH_STATE.
  EXPECT_FALSE(CryptHashData(hash, digest, 1, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_HASH_STATE));
  EXPECT_FALSE(CryptGetHashParam(hash, 1 /* HP_ALGID */, digest, &size, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_TYPE));
  ASSERT_TRUE(CryptDestroyHash(hash));
  // A destroyed handle is no longer known, so destroying it again or hashing with it fails with
  // NTE_BAD_HASH.
  EXPECT_FALSE(CryptDestroyHash(hash));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_HASH));
  EXPECT_FALSE(CryptHashData(hash, digest, 1, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_HASH));
}

TEST(CryptContext, Refusals) {
  HCRYPTPROV provider = 0;
  struct {
    LPCWSTR container;
    LPCWSTR provider_name;
    DWORD type;
    DWORD flags;
    HRESULT error;
  } const cases[] = {
      {nullptr, nullptr, PROV_RSA_FULL, 0, NTE_BAD_KEYSET},  // a key container
      {u"keys", nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, NTE_BAD_KEYSET},
      {nullptr, u"Some Provider", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, NTE_KEYSET_NOT_DEF},
      {nullptr, nullptr, 24, CRYPT_VERIFYCONTEXT, NTE_PROV_TYPE_NOT_DEF},
      {nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | 0x8, NTE_BAD_FLAGS},
  };
  // Each case is refused and provider stays 0. The cases are: no CRYPT_VERIFYCONTEXT, a container
  // name, a provider name, provider type 24, or an extra flag bit 0x8 alongside
  // CRYPT_VERIFYCONTEXT.
  for (const auto& c : cases) {
    EXPECT_FALSE(CryptAcquireContextW(&provider, c.container, c.provider_name, c.type, c.flags));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
    EXPECT_EQ(provider, 0u);
  }
  ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  HCRYPTHASH hash = 0;
  // SHA-1 is refused here with NTE_BAD_ALGID, while MD5 is accepted by the fixture above.
  EXPECT_FALSE(CryptCreateHash(provider, 0x8004 /* CALG_SHA1 */, 0, 0, &hash));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_ALGID));
  ASSERT_TRUE(CryptReleaseContext(provider, 0));
  // After release the handle is stale: creating a hash fails with NTE_BAD_UID, and a second
  // release fails too.
  EXPECT_FALSE(CryptCreateHash(provider, CALG_MD5, 0, 0, &hash));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_UID));
  EXPECT_FALSE(CryptReleaseContext(provider, 0));
}

}  // namespace
