/*
 * Turns a caught COM error into UTF-8 log text. The description from the error's IErrorInfo is
 * preferred, with the HRESULT's system message as the fallback. Conversion asks for the needed
 * size first, then fills a buffer of that size. Every failure yields an empty string.
 */
#include "Support/src/utilities-lib/com_error_text.h"

#include <vector>

#include "platform/include/comdef.h"
#include "win-common/src/utf_conversion.h"

namespace {

std::u16string Description(const _com_error& error) {
  try {
    IErrorInfo* info = error.ErrorInfo();
    if (info == nullptr) return {};
    BSTR description = nullptr;
    const HRESULT result = info->GetDescription(&description);
    // The interface is released right after it is used. The _bstr_t built with false takes over
    // the BSTR, so it is freed on every return below.
    info->Release();
    const _bstr_t owned(description, false);
    if (FAILED(result) || description == nullptr) return {};
    // The length comes from the BSTR itself, so the copy does not stop at an embedded null.
    return std::u16string(description, owned.length());
  } catch (...) {
    return {};
  }
}

std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  unsigned needed = 0;
  // A null output buffer only reports the byte count. The second call writes, and resize trims to
  // the count actually written.
  if (Utf16ToUtf8(text.data(), length, nullptr, &needed) != ConversionOk) return {};
  std::string narrow(needed, '\0');
  unsigned written = needed;
  if (Utf16ToUtf8(text.data(), length, narrow.data(), &written) != ConversionOk) return {};
  narrow.resize(written);
  return narrow;
}

}  // namespace

std::string ComErrorText(const _com_error& error) {
  std::u16string text = Description(error);
  if (text.empty()) {
    const char16_t* message = error.ErrorMessage();
    if (message != nullptr) text = message;
  }
  return ToUtf8(text);
}
