// BCrypt's random numbers, drawn from the kernel's generator.

#include <sys/random.h>

#include <cerrno>
#include <mutex>
#include <unordered_set>

#include "platform/include/bcrypt.h"
#include "platform/machine/text.h"

namespace {

// The open providers: a handle is the address of a token that lives until it is closed,
// so a stale or invented handle is recognised instead of trusted.
struct Providers {
  // Guards `open`, which open, close and every handle check touch from any thread.
  std::mutex mutex;
  // Holds the addresses of the tokens handed out as handles and not yet closed.
  std::unordered_set<void*> open;
};

Providers& OpenProviders() {
  // This function-local static is built once on first use, even when first callers arrive
  // concurrently.
  static Providers providers;
  return providers;
}

bool IsOpen(BCRYPT_ALG_HANDLE algorithm) {
  auto& providers = OpenProviders();
  std::lock_guard lock(providers.mutex);
  return providers.open.count(algorithm) != 0;
}

bool FillRandom(BYTE* buffer, ULONG size) {
  ULONG done = 0;
  // getrandom may fill fewer bytes than asked, so it is called again for the rest; an interrupted
  // call is retried, and any other error fails the draw.
  while (done < size) {
    const ssize_t got = ::getrandom(buffer + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<ULONG>(got);
  }
  return true;
}

}  // namespace

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, LPCWSTR algorithm_id, LPCWSTR implementation,
                                     ULONG flags) {
  if (algorithm == nullptr || algorithm_id == nullptr || flags != 0) return STATUS_INVALID_PARAMETER;
  *algorithm = nullptr;
  // Only the default implementation exists, so a named one is not found.
  if (implementation != nullptr) return STATUS_NOT_FOUND;
  if (!pv::platform::EqualsIgnoreCase(algorithm_id, BCRYPT_RNG_ALGORITHM)) return STATUS_NOT_FOUND;
  // A one-byte allocation whose unique address serves as the handle.
  auto* token = new char;
  auto& providers = OpenProviders();
  std::lock_guard lock(providers.mutex);
  providers.open.insert(token);
  *algorithm = token;
  return STATUS_SUCCESS;
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, ULONG flags) {
  if (flags != 0) return STATUS_INVALID_PARAMETER;
  auto& providers = OpenProviders();
  std::lock_guard lock(providers.mutex);
  // An unknown or already closed handle is refused before anything is deleted.
  if (providers.open.erase(algorithm) == 0) return STATUS_INVALID_HANDLE;
  delete static_cast<char*>(algorithm);
  return STATUS_SUCCESS;
}

NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, BYTE* buffer, ULONG size, ULONG flags) {
  // Without a handle, only the system-preferred generator may be asked for; with one, the flags
  // must be 0 and the handle must be open.
  if (algorithm == nullptr) {
    if (flags != BCRYPT_USE_SYSTEM_PREFERRED_RNG) return STATUS_INVALID_HANDLE;
  } else {
    if (flags != 0) return STATUS_INVALID_PARAMETER;
    if (!IsOpen(algorithm)) return STATUS_INVALID_HANDLE;
  }
  // Zero bytes succeed before the buffer is checked, so a null buffer is accepted in that case.
  if (size == 0) return STATUS_SUCCESS;
  if (buffer == nullptr) return STATUS_INVALID_PARAMETER;
  return FillRandom(buffer, size) ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}
