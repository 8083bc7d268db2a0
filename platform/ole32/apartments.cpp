// Apartments: each thread counts its CoInitializeEx calls and remembers its model.

#include "platform/include/ole32.h"
#include "platform/ole32/apartment.h"

namespace {

// Per-thread state: count is the number of open successful CoInitializeEx calls, and model matters
// only while count is above zero.
struct Apartment {
  unsigned count = 0;
  DWORD model = COINIT_MULTITHREADED;
};

thread_local Apartment apartment;

// Only the apartment-threaded bit selects the model. The other known flags are accepted and
// ignored, so APARTMENTTHREADED | DISABLE_OLE1DDE matches a plain APARTMENTTHREADED call.
constexpr DWORD kModelMask = COINIT_APARTMENTTHREADED;
constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

}  // namespace

namespace pv::platform::com {

bool InApartment() { return apartment.count > 0; }

}  // namespace pv::platform::com

HRESULT CoInitializeEx(LPVOID reserved, DWORD co_init) {
  if (reserved != nullptr || (co_init & ~kKnownFlags) != 0) return E_INVALIDARG;
  const DWORD model = co_init & kModelMask;
  if (apartment.count == 0) {
    apartment.model = model;
    apartment.count = 1;
    return S_OK;
  }
  // A call asking for the other model adds nothing to the count, so it must not be paired with
  // CoUninitialize.
  if (apartment.model != model) return RPC_E_CHANGED_MODE;
  ++apartment.count;
  return S_FALSE;
}

void CoUninitialize() {
  // Calls beyond the open count leave the count at zero.
  if (apartment.count > 0) --apartment.count;
}

HRESULT OleInitialize(LPVOID reserved) {
  if (reserved != nullptr) return E_INVALIDARG;
  return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void OleUninitialize() { CoUninitialize(); }
