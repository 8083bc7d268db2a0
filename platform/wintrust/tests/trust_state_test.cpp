/*
 * Tests the state that a WinVerifyTrust verify call leaves behind: what the provider helpers read
 * from it, how the close call releases it, and which requests are refused before any state is
 * made. Each test starts from a freshly provisioned machine root with a copy of the signed probe
 * package at C:\Temp\signed.msi.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/machine/provision.h"
#include "platform/signature/trust_store.h"
#include "platform/wintrust/tests/trust_check.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

using testing::kPublisher;
using testing::kTestRootCa;
using testing::NameOf;
using testing::ProbePackage;
using testing::VerifyRequest;

class TrustState : public testing::MachineRootTest {
 protected:
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    ProvisionTrustStore(MachineRoot(), {});
    // The C: drive maps to the machine root's c folder, which is how path_ reaches the copy made
    // next.
    std::filesystem::create_directories(MachineRoot() / "c/Temp");
    std::filesystem::copy_file(ProbePackage("signed"), MachineRoot() / "c/Temp/signed.msi");
  }
  // Verify calls pass INVALID_HANDLE_VALUE as the window, as the setup program does; close calls
  // pass nullptr.
  LONG Call(WINTRUST_DATA* data, HWND window = static_cast<HWND>(INVALID_HANDLE_VALUE)) {
    return WinVerifyTrust(window, &action_, data);
  }
  GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  std::u16string path_ = u"C:\\Temp\\signed.msi";
  // file_ points into path_, so path_ must stay declared (and therefore constructed) before file_.
  WINTRUST_FILE_INFO file_{16, path_.c_str(), nullptr, nullptr};
};

TEST_F(TrustState, TheStateHoldsTheSignersChainUntilClosed) {
  WINTRUST_DATA data = VerifyRequest(file_);
  ASSERT_EQ(Call(&data), S_OK);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(S_OK));
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
  ASSERT_NE(provider, nullptr);
  // The provider data points back to the caller's WINTRUST_DATA, so that struct must stay alive
  // while the state is read.
  EXPECT_EQ(provider->pWintrustData, &data);
  EXPECT_EQ(provider->csSigners, 1u);
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  ASSERT_NE(signer, nullptr);
  // The signing certificate, then the root it chains to; nothing beyond.
  ASSERT_EQ(signer->csCertChain, 2u);
  EXPECT_EQ(NameOf(WTHelperGetProvCertFromChain(signer, 0)->pCert), kPublisher);
  EXPECT_EQ(NameOf(WTHelperGetProvCertFromChain(signer, 1)->pCert), kTestRootCa);
  EXPECT_EQ(WTHelperGetProvCertFromChain(signer, 2), nullptr);
  // Index 1 is past the single signer.
  EXPECT_EQ(WTHelperGetProvSignerFromChain(provider, 1, FALSE, 0), nullptr);
  EXPECT_EQ(WTHelperGetProvSignerFromChain(provider, 0, TRUE, 0), nullptr);  // no counter-signers

  // Kept so the lines below can show that a released handle is refused.
  const HANDLE state = data.hWVTStateData;
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  EXPECT_EQ(Call(&data, nullptr), S_OK);
  EXPECT_EQ(data.hWVTStateData, nullptr);
  // Whatever was handed out is gone with the state; stale pointers are refused.
  EXPECT_EQ(WTHelperProvDataFromStateData(state), nullptr);
  EXPECT_EQ(WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0), nullptr);
  EXPECT_EQ(WTHelperGetProvCertFromChain(signer, 0), nullptr);
  // Closing again, or closing nothing, does no harm.
  EXPECT_EQ(Call(&data, nullptr), S_OK);
  data.hWVTStateData = state;
  // Closing a handle that was already released is an error, not a second release.
  EXPECT_EQ(Call(&data, nullptr), E_INVALIDARG);
}

// A failed verify still leaves a state, with zero signers, that the caller must close.
TEST_F(TrustState, ARefusedFileStillLeavesAStateToClose) {
  const std::u16string missing = u"C:\\Temp\\missing.msi";
  WINTRUST_FILE_INFO file{16, missing.c_str(), nullptr, nullptr};
  WINTRUST_DATA data = VerifyRequest(file);
  EXPECT_EQ(Call(&data), CRYPT_E_FILE_ERROR);
  // The result code is also set as the thread's last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_FILE_ERROR));
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->csSigners, 0u);
  EXPECT_EQ(WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0), nullptr);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  EXPECT_EQ(Call(&data, nullptr), S_OK);
}

// The helpers check what they are given: null and an address never handed out are both refused
// without being read as state.
TEST_F(TrustState, HelpersRefuseWhatIsNoLiveState) {
  int unrelated = 0;
  EXPECT_EQ(WTHelperProvDataFromStateData(nullptr), nullptr);
  EXPECT_EQ(WTHelperProvDataFromStateData(&unrelated), nullptr);
  EXPECT_EQ(WTHelperGetProvSignerFromChain(nullptr, 0, FALSE, 0), nullptr);
  EXPECT_EQ(WTHelperGetProvSignerFromChain(reinterpret_cast<CRYPT_PROVIDER_DATA*>(&unrelated), 0, FALSE, 0), nullptr);
  EXPECT_EQ(WTHelperGetProvCertFromChain(nullptr, 0), nullptr);
}

TEST_F(TrustState, RequestsOutsideWhatIsBuiltAreRefused) {
  GUID other_action = action_;
  // Flipping one bit gives a GUID that differs from the supported action only in Data1.
  other_action.Data1 ^= 1;
  WINTRUST_DATA good = VerifyRequest(file_);
  EXPECT_EQ(WinVerifyTrust(nullptr, &other_action, &good), TRUST_E_PROVIDER_UNKNOWN);
  EXPECT_EQ(WinVerifyTrust(nullptr, nullptr, &good), TRUST_E_PROVIDER_UNKNOWN);
  // A null request is malformed, not an unknown provider.
  EXPECT_EQ(Call(nullptr), E_INVALIDARG);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(E_INVALIDARG));

  // A file given by handle, and a file struct whose size is 8 instead of 16, only have to fail
  // with some code and leave no state.
  WINTRUST_FILE_INFO handle_file = file_;
  handle_file.hFile = INVALID_HANDLE_VALUE;
  WINTRUST_FILE_INFO small_file = file_;
  small_file.cbStruct = 8;
  struct Case {
    const char* what;
    void (*change)(WINTRUST_DATA&);
    LONG expected;
  } const cases[] = {
      {"size", [](WINTRUST_DATA& d) { d.cbStruct = 40; }, E_INVALIDARG},
      {"no file", [](WINTRUST_DATA& d) { d.pFile = nullptr; }, E_INVALIDARG},
      {"ui", [](WINTRUST_DATA& d) { d.dwUIChoice = 1; }, E_NOTIMPL},
      {"revocation", [](WINTRUST_DATA& d) { d.fdwRevocationChecks = 1; }, E_NOTIMPL},
      {"catalog", [](WINTRUST_DATA& d) { d.dwUnionChoice = 2; }, E_NOTIMPL},
      {"no state", [](WINTRUST_DATA& d) { d.dwStateAction = 0; }, E_NOTIMPL},
      {"provider flags", [](WINTRUST_DATA& d) { d.dwProvFlags = 0x10; }, E_NOTIMPL},
  };
  // Each case starts from a valid request and changes one field, so the expected code comes from
  // that field alone. Malformed fields give E_INVALIDARG and unsupported options give E_NOTIMPL,
  // and neither leaves a state to close.
  for (const Case& c : cases) {
    WINTRUST_DATA data = VerifyRequest(file_);
    c.change(data);
    EXPECT_EQ(Call(&data), c.expected) << c.what;
    EXPECT_EQ(data.hWVTStateData, nullptr) << c.what;
  }
  for (WINTRUST_FILE_INFO* file : {&handle_file, &small_file}) {
    WINTRUST_DATA data = VerifyRequest(*file);
    EXPECT_NE(Call(&data), S_OK);
    EXPECT_EQ(data.hWVTStateData, nullptr);
  }
}

}  // namespace
}  // namespace pv::platform
