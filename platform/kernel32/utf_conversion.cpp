// MultiByteToWideChar / WideCharToMultiByte. The ANSI code page of this machine is UTF-8,
// so the only conversion is UTF-8 <-> UTF-16, with the Windows rules for arguments, flags,
// sizes and ill-formed input.

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/machine/text.h"
#include "platform/include/kernel32.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsUtf8CodePage(UINT code_page) {
  return code_page == CP_UTF8 || code_page == CP_ACP || code_page == CP_THREAD_ACP;
}

// The bytes of one UTF-8 sequence starting at `text[0]`, decoded: the code point and the
// number of bytes taken. An ill-formed sequence takes its longest well-formed prefix (at
// least one byte) and yields nothing (the Unicode "maximal subpart" rule, one U+FFFD each).
struct Decoded {
  char32_t code_point;
  std::size_t length;
  bool valid;
};

Decoded DecodeOne(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return {0, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {0, i, false};
    const unsigned char next = byte(i);
    const bool in_range = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
    if (!in_range) return {0, i, false};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length, true};
}

// Ill-formed input becomes U+FFFD, or fails the whole conversion when `strict`.
bool Utf8ToUtf16(std::string_view text, bool strict, std::u16string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const Decoded decoded = DecodeOne(text.substr(i));
    i += decoded.length;
    if (!decoded.valid) {
      if (strict) return false;
      out += kReplacement;
    } else if (decoded.code_point >= 0x10000) {
      const char32_t c = decoded.code_point - 0x10000;
      out += static_cast<char16_t>(0xD800 | (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(decoded.code_point);
    }
  }
  return true;
}

// Unpaired surrogates become U+FFFD, or fail the whole conversion when `strict`.
bool Utf16ToUtf8(std::u16string_view text, bool strict, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      pv::platform::AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (strict) return false;
      pv::platform::AppendUtf8(out, kReplacement);
    } else {
      pv::platform::AppendUtf8(out, unit);
    }
  }
  return true;
}

// The argument checks both directions share; false with the last error set.
bool ValidArguments(UINT code_page, const void* input, int input_count, const void* output, int output_count) {
  if (!IsUtf8CodePage(code_page) || input == nullptr || input_count == 0 || input_count < -1 || output_count < 0 ||
      (output == nullptr && output_count != 0) || (output != nullptr && output == input)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// A size probe (capacity 0) answers the length; a buffer that is too small gets nothing.
template <typename Char>
int Deliver(const std::basic_string<Char>& converted, Char* output, int output_count) {
  if (output_count == 0) return static_cast<int>(converted.size());
  if (converted.size() > static_cast<std::size_t>(output_count)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(converted.begin(), converted.end(), output);
  return static_cast<int>(converted.size());
}

}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_count, LPWSTR wide,
                        int wide_count) {
  if (!ValidArguments(code_page, multi_byte, multi_byte_count, wide, wide_count)) return 0;
  if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // A count of -1 converts up to and including the terminating NUL.
  const std::string_view input(multi_byte, multi_byte_count == -1 ? std::char_traits<char>::length(multi_byte) + 1
                                                                  : static_cast<std::size_t>(multi_byte_count));
  std::u16string converted;
  if (!Utf8ToUtf16(input, (flags & MB_ERR_INVALID_CHARS) != 0, converted)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return Deliver(converted, wide, wide_count);
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR multi_byte,
                        int multi_byte_count, LPCSTR default_char, BOOL* used_default_char) {
  if (!ValidArguments(code_page, wide, wide_count, multi_byte, multi_byte_count)) return 0;
  // UTF-8 has no default character: Windows refuses both pointers for it.
  if (default_char != nullptr || used_default_char != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & ~WC_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::u16string_view input(wide, wide_count == -1 ? std::char_traits<char16_t>::length(wide) + 1
                                                         : static_cast<std::size_t>(wide_count));
  std::string converted;
  if (!Utf16ToUtf8(input, (flags & WC_ERR_INVALID_CHARS) != 0, converted)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return Deliver(converted, multi_byte, multi_byte_count);
}
