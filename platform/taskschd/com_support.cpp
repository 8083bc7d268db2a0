/*
 * Implements the COM string helpers and the mapping from a thrown exception to the HRESULT a
 * scheduler method returns; Guarded calls that mapping from its catch block.
 */
#include "platform/taskschd/com_support.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "platform/machine/machine_root.h"

namespace pv::platform::taskschd {

HRESULT ToBstr(const std::u16string& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

bool IsEmptyArgument(const VARIANT& value) {
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return true;
  return value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0;
}

HRESULT CurrentExceptionResult() {
  try {
    // Rethrows the exception in flight, so this may only be called while one is being handled. The
    // first matching catch decides the result.
    throw;
  } catch (const TaskError& error) {
    return error.hr();
  } catch (const MachineRootError& error) {
    std::fprintf(stderr, "Task Scheduler: %s\n", error.what());
    return SCHED_E_SERVICE_NOT_RUNNING;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::filesystem::filesystem_error& error) {
    // Only a denied permission becomes E_ACCESSDENIED; every other file-system error becomes
    // E_FAIL.
    return error.code() == std::errc::permission_denied ? E_ACCESSDENIED : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace pv::platform::taskschd
