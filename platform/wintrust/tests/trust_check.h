#pragma once

// The trust check as the setup program makes it: a verify call with kept state, the first
// signer's signing certificate read through the helpers and named by CertGetNameStringW
// (size probe, then read), and the close call.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/wincrypt.h"
#include "platform/include/winerror.h"
#include "platform/include/wintrust.h"

namespace pv::testing {

// The maker's publisher name, as the trusted publishers list holds it.
inline constexpr std::u16string_view kPublisher = u"C=DE, S=Helmsrode, L=Helmsrode, O=Tarnwick GmbH, CN=Tarnwick GmbH";
inline constexpr std::u16string_view kTestRootCa = u"C=DE, O=Tarnwick GmbH Test, CN=Tarnwick Test Root CA";

inline std::u16string NameOf(PCCERT_CONTEXT certificate) {
  DWORD x500 = CERT_X500_NAME_STR;
  const DWORD size = CertGetNameStringW(certificate, CERT_NAME_RDN_TYPE, 0, &x500, nullptr, 0);
  std::u16string name(size, u'\0');
  if (CertGetNameStringW(certificate, CERT_NAME_RDN_TYPE, 0, &x500, name.data(), size) < 2) return {};
  name.resize(size - 1);
  return name;
}

struct TrustOutcome {
  LONG result = 0;
  std::u16string signer;  // empty when the state holds no signer
  bool operator==(const TrustOutcome&) const = default;
};

inline void PrintTo(const TrustOutcome& outcome, std::ostream* out) {
  *out << "{" << outcome.result << ", ";
  for (const char16_t c : outcome.signer) *out << static_cast<char>(c < 128 ? c : '?');
  *out << "}";
}

inline WINTRUST_DATA VerifyRequest(WINTRUST_FILE_INFO& file) {
  WINTRUST_DATA data{};
  data.cbStruct = 48;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  return data;
}

// Checks `path` (a Windows path) and reads the signer from the state whatever the result.
inline TrustOutcome CheckTrust(const std::u16string& path) {
  WINTRUST_FILE_INFO file{16, path.c_str(), nullptr, nullptr};
  WINTRUST_DATA data = VerifyRequest(file);
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  TrustOutcome outcome;
  outcome.result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  if (CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData)) {
    if (CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0)) {
      if (CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0)) {
        outcome.signer = NameOf(certificate->pCert);
      }
    }
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  EXPECT_EQ(WinVerifyTrust(nullptr, &action, &data), 0);
  EXPECT_EQ(data.hWVTStateData, nullptr);
  return outcome;
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The build's signature probe package in one of its variants (signed, unsigned, tampered,
// untrusted).
inline std::filesystem::path ProbePackage(const char* variant) {
  return std::filesystem::path(PV_WINTRUST_PACKAGES_DIR) / variant / "signature-probe.msi";
}

}  // namespace pv::testing
