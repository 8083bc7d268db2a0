/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call only measures, and the second
 * fills a buffer of that size, which is then trimmed to the count written.
 */
#include "Installer/src/installer/download/TextConversion.h"

#include "win-common/src/utf_conversion.h"

namespace ZundInstaller {

std::string Utf8FromWide(const std::u16string& text) {
  if (text.empty()) return {};
  unsigned count = 0;
  // Any failed pass gives an empty string, the same as for empty input.
  if (Utf16ToUtf8(text.data(), static_cast<int>(text.size()), nullptr, &count) != ConversionOk) return {};
  std::string out(count, '\0');
  if (Utf16ToUtf8(text.data(), static_cast<int>(text.size()), out.data(), &count) != ConversionOk) return {};
  out.resize(count);
  return out;
}

std::u16string Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  unsigned count = 0;
  if (Utf8ToUtf16(text.data(), static_cast<int>(text.size()), nullptr, &count) != ConversionOk) return {};
  std::u16string out(count, u'\0');
  if (Utf8ToUtf16(text.data(), static_cast<int>(text.size()), out.data(), &count) != ConversionOk) return {};
  out.resize(count);
  return out;
}

}  // namespace ZundInstaller
