#pragma once

// The state a verify call of WinVerifyTrust leaves for the close call: the provider data
// with the signer's chain, owning every certificate the helpers hand out. Live states are
// registered, so that a stale or foreign handle is refused instead of followed.

#include "platform/include/wintrust.h"
#include "platform/wintrust/file_signature.h"

namespace pv::platform {

// Makes the state of a verify call of `data` that found `verdict`; returns its handle.
HANDLE OpenTrustState(WINTRUST_DATA* data, const FileVerdict& verdict);

// Releases a state; false when `state` is no live state.
bool CloseTrustState(HANDLE state);

}  // namespace pv::platform
