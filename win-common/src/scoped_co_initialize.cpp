/*
 * Starts COM for the guard's lifetime and undoes it only where CoInitializeEx succeeded.
 */
#include "win-common/src/scoped_co_initialize.h"

#include "platform/include/comdef.h"
#include "platform/include/ole32.h"

ScopedCoInitialize::ScopedCoInitialize(DWORD concurrency_model) {
  const HRESULT result = CoInitializeEx(nullptr, concurrency_model);
  // S_FALSE means COM was already on; it still needs its own CoUninitialize.
  if (result == S_OK || result == S_FALSE) {
    initialized_ = true;
  } else if (result != RPC_E_CHANGED_MODE) {
    _com_issue_error(result);
  }
}

ScopedCoInitialize::~ScopedCoInitialize() {
  if (initialized_) CoUninitialize();
}
