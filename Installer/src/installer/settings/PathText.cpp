/*
 * Converts UTF-16 path text to UTF-8 in two calls: the first call, with a null buffer, learns the
 * size, and the second fills the buffer. Empty input or a failed call gives empty text.
 */
#include "Installer/src/installer/settings/PathText.h"

#include "win-common/src/utf_conversion.h"

namespace ZundInstaller {

std::string PathToUtf8(std::u16string_view path) {
  if (path.empty()) return {};
  // The Windows library's conversion substitutes U+FFFD for unpaired surrogates.
  const int length = static_cast<int>(path.size());
  unsigned size = 0;
  if (Utf16ToUtf8(path.data(), length, nullptr, &size) != ConversionOk) return {};
  std::string out(size, '\0');
  if (Utf16ToUtf8(path.data(), length, out.data(), &size) != ConversionOk) return {};
  out.resize(size);
  return out;
}

}  // namespace ZundInstaller
