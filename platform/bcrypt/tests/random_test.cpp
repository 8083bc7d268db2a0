/*
 * Tests the BCrypt generator through its three calls. An opened RNG provider gives eight different
 * 16-byte draws, and the system-preferred generator fills a buffer without any handle. Wrong
 * handles, flags and algorithm names return their statuses.
 */
#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/bcrypt.h"

namespace {

TEST(BCryptRandom, ProviderGivesDifferentBytesEachCall) {
  BCRYPT_ALG_HANDLE rng = nullptr;
  ASSERT_EQ(BCryptOpenAlgorithmProvider(&rng, BCRYPT_RNG_ALGORITHM, nullptr, 0), STATUS_SUCCESS);
  std::set<std::vector<BYTE>> seen;
  for (int i = 0; i < 8; ++i) {
    std::vector<BYTE> bytes(16);
    ASSERT_EQ(BCryptGenRandom(rng, bytes.data(), 16, 0), STATUS_SUCCESS);
    seen.insert(bytes);
  }
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_EQ(BCryptCloseAlgorithmProvider(rng, 0), STATUS_SUCCESS);
}

TEST(BCryptRandom, SystemPreferredGeneratorWithoutProvider) {
  std::array<BYTE, 4096> bytes{};
  ASSERT_EQ(BCryptGenRandom(nullptr, bytes.data(), bytes.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
  // 4096 random bytes all zero would be a generator that wrote nothing.
  EXPECT_NE(std::count(bytes.begin(), bytes.end(), 0), 4096);
}

TEST(BCryptRandom, Misuse) {
  BYTE byte = 0;
  EXPECT_EQ(BCryptGenRandom(nullptr, &byte, 1, 0), STATUS_INVALID_HANDLE);
  // This address was never handed out by the provider.
  BCRYPT_ALG_HANDLE other = reinterpret_cast<BCRYPT_ALG_HANDLE>(0x1234);
  EXPECT_EQ(BCryptGenRandom(other, &byte, 1, 0), STATUS_INVALID_HANDLE);
  EXPECT_EQ(BCryptCloseAlgorithmProvider(other, 0), STATUS_INVALID_HANDLE);

  // Set non-null to show that a failed open clears it.
  BCRYPT_ALG_HANDLE algorithm = reinterpret_cast<BCRYPT_ALG_HANDLE>(0x1);
  EXPECT_EQ(BCryptOpenAlgorithmProvider(&algorithm, u"AES", nullptr, 0), STATUS_NOT_FOUND);
  EXPECT_EQ(algorithm, nullptr);

  BCRYPT_ALG_HANDLE rng = nullptr;
  // The algorithm name is matched regardless of case.
  ASSERT_EQ(BCryptOpenAlgorithmProvider(&rng, u"rng", nullptr, 0), STATUS_SUCCESS);
  // An opened handle takes no flags.
  EXPECT_EQ(BCryptGenRandom(rng, &byte, 1, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_INVALID_PARAMETER);
  ASSERT_EQ(BCryptCloseAlgorithmProvider(rng, 0), STATUS_SUCCESS);
  EXPECT_EQ(BCryptGenRandom(rng, &byte, 1, 0), STATUS_INVALID_HANDLE);  // closed
}

}  // namespace
