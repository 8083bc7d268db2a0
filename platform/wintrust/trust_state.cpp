/*
 * Keeps one heap-allocated state per verify call in progress, in a process-wide list guarded by
 * one mutex, and uses each state's own address as its handle. OpenTrustState copies the verdict's
 * DER chain and links the provider data to one signer, the signer to its certificates, and each
 * certificate to a context over those bytes. The helpers go from handle to data to signer to
 * certificate. At each step they find the owning state by comparing pointers, so a pointer that
 * belongs to no live state yields null and is not followed. What they return stays valid until
 * CloseTrustState erases the state.
 */
#include "platform/wintrust/trust_state.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace pv::platform {
namespace {

// The members point into one another: data to signer, signer to certificates, certificates to
// contexts, contexts to der. A state must therefore stay where it was built; moving the unique_ptr
// that holds it leaves it in place.
struct TrustState {
  CRYPT_PROVIDER_DATA data{};
  CRYPT_PROVIDER_SGNR signer{};
  std::vector<std::vector<std::uint8_t>> der;
  std::vector<CERT_CONTEXT> contexts;
  std::vector<CRYPT_PROVIDER_CERT> certificates;
};

std::mutex& StatesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Few states live at once (one per check in progress): a list is enough.
std::vector<std::unique_ptr<TrustState>>& States() {
  static std::vector<std::unique_ptr<TrustState>> states;
  return states;
}

// The live state that `match` finds; callers hold the mutex.
template <typename Match>
TrustState* FindState(Match match) {
  const auto& states = States();
  const auto it = std::find_if(states.begin(), states.end(), [&](const auto& state) { return match(*state); });
  return it == states.end() ? nullptr : it->get();
}

}  // namespace

HANDLE OpenTrustState(WINTRUST_DATA* data, const FileVerdict& verdict) {
  auto state = std::make_unique<TrustState>();
  state->der = verdict.signer_chain;
  // Reserving both vectors up front stops the push_backs below from reallocating, which would
  // leave earlier certificates pointing at freed contexts.
  state->contexts.reserve(state->der.size());
  state->certificates.reserve(state->der.size());
  for (auto& der : state->der) {
    state->contexts.push_back({X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())});
    state->certificates.push_back({sizeof(CRYPT_PROVIDER_CERT), &state->contexts.back()});
  }
  state->signer = {sizeof(CRYPT_PROVIDER_SGNR), static_cast<DWORD>(state->certificates.size()),
                   state->certificates.data()};
  const bool has_signer = !state->certificates.empty();
  // With an empty chain the data lists no signer, so every signer lookup on this state returns
  // null.
  state->data = {sizeof(CRYPT_PROVIDER_DATA), data, has_signer ? 1u : 0u, has_signer ? &state->signer : nullptr};

  // Taken before the move: moving the unique_ptr leaves the heap address, and so the handle,
  // unchanged. Only the registration needs the lock.
  const HANDLE handle = state.get();
  std::lock_guard lock(StatesMutex());
  States().push_back(std::move(state));
  return handle;
}

bool CloseTrustState(HANDLE handle) {
  std::lock_guard lock(StatesMutex());
  auto& states = States();
  const auto it = std::find_if(states.begin(), states.end(), [&](const auto& state) { return state.get() == handle; });
  if (it == states.end()) return false;
  states.erase(it);
  return true;
}

}  // namespace pv::platform

using pv::platform::FindState;
using pv::platform::StatesMutex;
using pv::platform::TrustState;

CRYPT_PROVIDER_DATA* WTHelperProvDataFromStateData(HANDLE hStateData) {
  std::lock_guard lock(StatesMutex());
  TrustState* state = FindState([&](const TrustState& s) { return &s == hStateData; });
  return state ? &state->data : nullptr;
}

CRYPT_PROVIDER_SGNR* WTHelperGetProvSignerFromChain(CRYPT_PROVIDER_DATA* pProvData, DWORD idxSigner,
                                                    BOOL fCounterSigner, DWORD) {
  std::lock_guard lock(StatesMutex());
  TrustState* state = FindState([&](const TrustState& s) { return &s.data == pProvData; });
  // Only index 0 exists, and only for a non-empty chain. Counter-signers are never kept, and the
  // last argument is ignored.
  if (!state || fCounterSigner || idxSigner >= state->data.csSigners) return nullptr;
  return &state->data.pasSigners[idxSigner];
}

CRYPT_PROVIDER_CERT* WTHelperGetProvCertFromChain(CRYPT_PROVIDER_SGNR* pSgnr, DWORD idxCert) {
  std::lock_guard lock(StatesMutex());
  TrustState* state = FindState([&](const TrustState& s) { return &s.signer == pSgnr && s.data.csSigners > 0; });
  if (!state || idxCert >= state->signer.csCertChain) return nullptr;
  return &state->signer.pasCertChain[idxCert];
}
