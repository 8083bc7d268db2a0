#pragma once

// Small helpers shared by the scheduler's objects: strings across the COM boundary and the
// one place where failures become HRESULTs.

#include <stdexcept>
#include <string>

#include "platform/include/oleauto.h"

namespace pv::platform::taskschd {

// A failure with the HRESULT the calling method returns.
class TaskError : public std::runtime_error {
 public:
  explicit TaskError(HRESULT hr) : std::runtime_error("task scheduler failure"), hr_(hr) {}
  HRESULT hr() const { return hr_; }

 private:
  HRESULT hr_;
};

[[noreturn]] inline void Fail(HRESULT hr) { throw TaskError(hr); }

// The text of a BSTR argument (null is the empty string).
inline std::u16string FromBstr(BSTR text) {
  return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

// Hands a new BSTR to an out parameter.
HRESULT ToBstr(const std::u16string& text, BSTR* out);

// A VARIANT argument that says nothing: VT_EMPTY, VT_NULL or an empty VT_BSTR.
bool IsEmptyArgument(const VARIANT& value);

// Runs a method's body: TaskError gives its HRESULT; an unusable machine root gives
// SCHED_E_SERVICE_NOT_RUNNING; any other failure E_FAIL.
template <typename Body>
HRESULT Guarded(Body body);

HRESULT CurrentExceptionResult();

template <typename Body>
HRESULT Guarded(Body body) {
  try {
    body();
    return S_OK;
  } catch (...) {
    return CurrentExceptionResult();
  }
}

}  // namespace pv::platform::taskschd
