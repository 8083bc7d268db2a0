/*
 * Tests the Base64 helpers, the stored installer keys and RSA encryption in blocks. RsaTest
 * encrypts with the installer public key and decrypts with the document key. It checks block
 * counts, that output is randomised, and that each failure raises std::runtime_error.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/RsaCrypto.h"

namespace ZundInstaller {
namespace {

// The stored keys are Base64 text; this gives their bytes.
std::string Key(std::string_view base64) { return Base64Decode(base64); }

TEST(Base64Test, EncodesAndDecodesStandardVectors) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    // Each vector is checked in both directions, including one holding the bytes 0x00 and 0xFF.
    EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
  }
  // Long input stays on one line.
  const std::string longText = Base64Encode(std::string(300, 'a'));
  // 300 bytes are 100 three-byte groups, each written as four characters.
  EXPECT_EQ(longText.size(), 400u);
  EXPECT_EQ(longText.find('\n'), std::string::npos);
}

TEST(Base64Test, SkipsWhiteSpaceButRejectsDamagedText) {
  // The CR LF pair between the two groups is skipped.
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");
  const char* damaged[] = {
      "Zm9vYmF",    // truncated: an incomplete last group
      "Zm9vYmFy=",  // padding that leaves a group incomplete
      "Zm=9",       // padding in the middle
      "Zg===",      // too much padding
      "Zm9v*mFy",   // outside the alphabet
      "Zm9v-_Fy",   // the URL-safe alphabet is not ours
  };
  for (const char* text : damaged) {
    EXPECT_THROW(Base64Decode(text), std::runtime_error) << text;
  }
}

TEST(InstallerKeysTest, HaveTheStoredFormsAndPairUp) {
  // These are the lengths of the Base64 texts, not of the decoded keys.
  EXPECT_EQ(Keys::InstallerPublicKey.size(), 216u);
  for (auto key : {Keys::SettingsImmutableKey, Keys::SettingsDocumentKey, Keys::PublisherListKey}) {
    EXPECT_EQ(key.size(), 844u);
  }
  // The installer signs with its public key and verifies with the document key.
  EXPECT_EQ(RsaPublicKeyOf(Key(Keys::SettingsDocumentKey)), Key(Keys::InstallerPublicKey));
  // The immutable private key belongs to another pair than the installer public key.
  EXPECT_NE(RsaPublicKeyOf(Key(Keys::SettingsImmutableKey)), Key(Keys::InstallerPublicKey));
}

class RsaTest : public ::testing::Test {
 protected:
  const std::string publicKey = Key(Keys::InstallerPublicKey);
  const std::string privateKey = Key(Keys::SettingsDocumentKey);
  const std::string otherPrivateKey = Key(Keys::SettingsImmutableKey);
  // The shape of a digest text: 128 upper-case hexadecimal characters.
  const std::string digestText = std::string(64, 'A') + std::string(64, '7');
};

TEST_F(RsaTest, DigestTextBecomesTwoBlocksAndA344CharacterSignature) {
  const std::string ciphertext = RsaEncrypt(digestText, publicKey);
  // The 128-character digest text needs two blocks, of 86 and 42 bytes, and each block encrypts to
  // 128 bytes.
  ASSERT_EQ(ciphertext.size(), 256u);
  const std::string text = Base64Encode(ciphertext);
  // 256 bytes are 85 full groups and one byte over, so they make 86 groups of four characters, the
  // last one padded with "==".
  EXPECT_EQ(text.size(), 344u);
  EXPECT_EQ(text.substr(342), "==");
  EXPECT_EQ(RsaDecrypt(ciphertext, privateKey), digestText);
}

TEST_F(RsaTest, RoundTripsPiecesOfEveryLength) {
  struct Case {
    std::string plaintext;
    std::size_t blocks;
  };
  // A block holds at most 86 plaintext bytes: 86 bytes fit in one, 87 need two, 172 fill two and
  // 200 need three.
  const Case cases[] = {
      {"", 1},  // an empty plaintext still gives one block
      {std::string(86, 'x'), 1},
      {std::string(87, 'x'), 2},
      {std::string(172, 'x'), 2},
      {std::string("a\0b\0c", 5), 1},  // NUL bytes are data, not an end
      {std::string(200, '\0'), 3},
  };
  for (const auto& c : cases) {
    const std::string ciphertext = RsaEncrypt(c.plaintext, publicKey);
    EXPECT_EQ(ciphertext.size(), 128 * c.blocks) << c.plaintext.size();
    EXPECT_EQ(RsaDecrypt(ciphertext, privateKey), c.plaintext) << c.plaintext.size();
  }
}

TEST_F(RsaTest, EncryptionIsRandomised) {
  const std::string first = RsaEncrypt(digestText, publicKey);
  const std::string second = RsaEncrypt(digestText, publicKey);
  EXPECT_NE(first, second);
  EXPECT_EQ(RsaDecrypt(first, privateKey), RsaDecrypt(second, privateKey));
}

// Every failure is a std::runtime_error that carries the library's message.
TEST_F(RsaTest, FailuresCarryTheLibraryMessage) {
  const std::string ciphertext = RsaEncrypt(digestText, publicKey);
  std::string damaged = ciphertext;
  // This flips one bit in the second block, which starts at byte 128.
  damaged[200] ^= 0x01;
  struct Case {
    const char* what;
    std::string ciphertext;
    std::string key;
  };
  // 255 bytes are no whole number of 128-byte blocks.
  const Case cases[] = {
      {"another private key", ciphertext, otherPrivateKey},
      {"a block of 255 bytes", ciphertext.substr(0, 255), privateKey},
      {"a damaged block", damaged, privateKey},
      {"a key that is no DER", ciphertext, "not a key"},
      {"a public key for decrypting", ciphertext, publicKey},
  };
  for (const auto& c : cases) {
    try {
      RsaDecrypt(c.ciphertext, c.key);
      ADD_FAILURE() << c.what << " decrypted";
    } catch (const std::runtime_error& error) {
      // Only the exception type and a non-empty text are checked, not the wording.
      EXPECT_STRNE(error.what(), "") << c.what;
    }
  }
  EXPECT_THROW(RsaEncrypt("x", "not a key"), std::runtime_error);
  // A private key is refused where a public key is needed for encrypting.
  EXPECT_THROW(RsaEncrypt("x", privateKey), std::runtime_error);
}

}  // namespace
}  // namespace ZundInstaller
