/*
 * Implements WinVerifyTrust for the generic verify action on a file path only. A verify call
 * checks the request and verifies the file's signature against the trust store under the machine
 * root. It then registers a trust state in hWVTStateData even for a failed verdict, so the caller
 * must still make a close call, which releases that state. Every exit passes through Finish, so
 * the last error always equals the returned code.
 */
#include <cstring>
#include <exception>

#include "platform/include/kernel32.h"
#include "platform/include/winerror.h"
#include "platform/include/wintrust.h"
#include "platform/kernel32/file_paths.h"
#include "platform/machine/machine_root.h"
#include "platform/signature/trust_store.h"
#include "platform/wintrust/file_signature.h"
#include "platform/wintrust/trust_state.h"

namespace pv::platform {
namespace {

// The callers' layouts: 48 and 16 bytes in the 32-bit process they were written for.
constexpr DWORD kMinimumTrustDataSize = 48;
constexpr DWORD kMinimumFileInfoSize = 16;

bool IsGenericVerify(const GUID* action) {
  return action && std::memcmp(action, &WINTRUST_ACTION_GENERIC_VERIFY_V2, sizeof(GUID)) == 0;
}

// Only the choices the callers make are built; others are refused, never half done.
HRESULT CheckRequest(const WINTRUST_DATA& data) {
  // Checked first, so no field past the callers' layout is read from a shorter structure.
  if (data.cbStruct < kMinimumTrustDataSize) return E_INVALIDARG;
  if (data.pPolicyCallbackData || data.pSIPClientData || data.pwszURLReference) return E_NOTIMPL;
  if (data.dwUIChoice != WTD_UI_NONE || data.fdwRevocationChecks != WTD_REVOKE_NONE || data.dwProvFlags != 0) {
    return E_NOTIMPL;
  }
  if (data.dwUnionChoice != WTD_CHOICE_FILE) return E_NOTIMPL;
  const WINTRUST_FILE_INFO* file = data.pFile;
  if (!file || file->cbStruct < kMinimumFileInfoSize || !file->pcwszFilePath) return E_INVALIDARG;
  if (file->hFile || file->pgKnownSubject) return E_NOTIMPL;
  return S_OK;
}

FileVerdict Verify(const WINTRUST_FILE_INFO& file) {
  const ResolvedPath path = ResolveFilePath(file.pcwszFilePath);
  // An unresolvable path gives a file error with an empty chain, so its state carries no signer.
  if (path.error != ERROR_SUCCESS) return {CRYPT_E_FILE_ERROR, {}};
  return VerifyFileSignature(path.linux_path, TrustStoreFolder(MachineRoot()));
}

LONG Finish(HRESULT result) {
  ::SetLastError(static_cast<DWORD>(result));
  return result;
}

}  // namespace
}  // namespace pv::platform

LONG WinVerifyTrust(HWND, GUID* pgActionID, LPVOID pWVTData) {
  using namespace pv::platform;
  if (!IsGenericVerify(pgActionID)) return Finish(TRUST_E_PROVIDER_UNKNOWN);
  auto* data = static_cast<WINTRUST_DATA*>(pWVTData);
  if (!data) return Finish(E_INVALIDARG);

  if (data->dwStateAction == WTD_STATEACTION_CLOSE) {
    // Closing a null handle succeeds with no effect; an unknown handle is refused and left in
    // place.
    if (!data->hWVTStateData) return Finish(S_OK);
    if (!CloseTrustState(data->hWVTStateData)) return Finish(E_INVALIDARG);
    data->hWVTStateData = nullptr;
    return Finish(S_OK);
  }
  if (data->dwStateAction != WTD_STATEACTION_VERIFY) return Finish(E_NOTIMPL);
  if (const HRESULT request = CheckRequest(*data); request != S_OK) return Finish(request);

  FileVerdict verdict;
  try {
    verdict = Verify(*data->pFile);
  } catch (const std::exception& error) {
    // No machine root, or no memory: the file cannot be checked.
    ErrorFromException(error);
    verdict = {CRYPT_E_FILE_ERROR, {}};
  }
  try {
    data->hWVTStateData = OpenTrustState(data, verdict);
  } catch (const std::bad_alloc&) {
    // On allocation failure no handle is stored and no state exists to close.
    data->hWVTStateData = nullptr;
    return Finish(E_OUTOFMEMORY);
  }
  return Finish(verdict.result);
}
