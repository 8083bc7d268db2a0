// _com_error and _bstr_t.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/include/comdef.h"
#include "platform/include/kernel32.h"
#include "platform/machine/text.h"

// Throws only when a non-null text could not be copied; a null text gives a null _bstr_t.
_bstr_t::_bstr_t(const char16_t* text) : text_(SysAllocString(text)) {
  if (text != nullptr && text_ == nullptr) _com_issue_error(E_OUTOFMEMORY);
}

// With copy false, the _bstr_t takes ownership of text and frees it in its destructor.
_bstr_t::_bstr_t(BSTR text, bool copy) : text_(copy ? nullptr : text) {
  if (copy && text != nullptr) {
    text_ = SysAllocStringLen(text, SysStringLen(text));
    if (text_ == nullptr) _com_issue_error(E_OUTOFMEMORY);
  }
}

_bstr_t::_bstr_t(const _bstr_t& other) : _bstr_t(other.text_, true) {}

_bstr_t::~_bstr_t() { SysFreeString(text_); }

namespace {

char16_t* CopyText(const std::u16string& text) {
  auto* copy = new char16_t[text.size() + 1];
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return copy;
}

std::u16string SystemText(HRESULT hr) {
  LPWSTR buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::u16string text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  LocalFree(buffer);
  // One line break at the end goes: "\n" or "\r\n".
  if (!text.empty() && text.back() == u'\n') {
    text.pop_back();
    if (!text.empty() && text.back() == u'\r') text.pop_back();
  }
  return text;
}

std::u16string FallbackText(HRESULT hr) {
  const auto code = static_cast<DWORD>(hr);
  char text[64];
  // HRESULTs from 0x80040201 to 0x8004FFFF are named by their offset from 0x80040200. For example,
  // 0x80040205 gives "IDispatch error #5", while E_FAIL (0x80004005) falls to the hex form.
  if (code >= 0x80040201 && code <= 0x8004FFFF) {
    std::snprintf(text, sizeof text, "IDispatch error #%d", static_cast<int>(code - 0x80040200));
  } else {
    std::snprintf(text, sizeof text, "Unknown error 0x%0lX", static_cast<unsigned long>(code));
  }
  return pv::platform::ToUtf16(text);
}

}  // namespace

_com_error::_com_error(HRESULT hr, IErrorInfo* error_info, bool add_ref) : hr_(hr), error_info_(error_info) {
  if (error_info_ != nullptr && add_ref) error_info_->AddRef();
}

_com_error::_com_error(const _com_error& other) : hr_(other.hr_), error_info_(other.error_info_) {
  if (error_info_ != nullptr) error_info_->AddRef();
}

// The other's reference is taken before this one is released, so assigning from an error that
// holds the same IErrorInfo cannot free it early. The cached message is dropped because it was
// built for the old HRESULT.
_com_error& _com_error::operator=(const _com_error& other) {
  if (this == &other) return *this;
  if (other.error_info_ != nullptr) other.error_info_->AddRef();
  if (error_info_ != nullptr) error_info_->Release();
  delete[] message_;
  message_ = nullptr;
  hr_ = other.hr_;
  error_info_ = other.error_info_;
  return *this;
}

_com_error::~_com_error() {
  if (error_info_ != nullptr) error_info_->Release();
  delete[] message_;
}

// The caller receives its own reference and must Release it.
IErrorInfo* _com_error::ErrorInfo() const {
  if (error_info_ != nullptr) error_info_->AddRef();
  return error_info_;
}

// The BSTR from GetDescription passes to the _bstr_t without a copy and is freed there. A failed
// call or missing error info gives a null string.
_bstr_t _com_error::Description() const {
  BSTR description = nullptr;
  if (error_info_ != nullptr && FAILED(error_info_->GetDescription(&description))) description = nullptr;
  return _bstr_t(description, false);
}

// The text is built on the first call and cached. Later calls return the same pointer, which lives
// until the error is destroyed or assigned to.
const char16_t* _com_error::ErrorMessage() const {
  if (message_ == nullptr) {
    std::u16string text = SystemText(hr_);
    if (text.empty()) text = FallbackText(hr_);
    message_ = CopyText(text);
  }
  return message_;
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
