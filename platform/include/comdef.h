#pragma once

// COM support classes: the COM error exception `_com_error` with its texts, and the owning
// string `_bstr_t` that carries the error's description.

#include <utility>

#include "platform/include/oleauto.h"

// An owning BSTR. An empty `_bstr_t` holds no string and converts to null.
class _bstr_t {
 public:
  _bstr_t() = default;
  _bstr_t(const char16_t* text);  // copies the text; null gives an empty _bstr_t
  // Takes `text` over when `copy` is false.
  _bstr_t(BSTR text, bool copy);
  _bstr_t(const _bstr_t& other);
  _bstr_t(_bstr_t&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  _bstr_t& operator=(_bstr_t other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~_bstr_t();

  operator const char16_t*() const { return text_; }
  BSTR GetBSTR() const { return text_; }
  unsigned int length() const { return SysStringLen(text_); }

 private:
  BSTR text_ = nullptr;
};

// A failed COM call: its HRESULT and, optionally, the error information that came with it.
class _com_error {
 public:
  // With `add_ref` false the exception takes over the caller's reference to `error_info`.
  explicit _com_error(HRESULT hr, IErrorInfo* error_info = nullptr, bool add_ref = false);
  _com_error(const _com_error& other);
  _com_error& operator=(const _com_error& other);
  virtual ~_com_error();

  HRESULT Error() const { return hr_; }
  // The error information with a reference for the caller, or null.
  IErrorInfo* ErrorInfo() const;
  // The description of the error information; empty without one.
  _bstr_t Description() const;
  // The system's text for the HRESULT without its trailing line break; for HRESULTs
  // without one "IDispatch error #<n>" (0x80040201..0x8004FFFF, n = hr - 0x80040200)
  // or "Unknown error 0x<HRESULT>". Made on first use and kept.
  const char16_t* ErrorMessage() const;

 private:
  HRESULT hr_;
  IErrorInfo* error_info_;
  mutable char16_t* message_ = nullptr;
};

// Raises `_com_error(hr)`.
[[noreturn]] void _com_issue_error(HRESULT hr);
