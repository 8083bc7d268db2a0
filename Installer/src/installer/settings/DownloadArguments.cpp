#include "Installer/src/installer/settings/DownloadArguments.h"

#include <algorithm>

namespace ZundInstaller {

namespace {

// Only A-Z fold: the C library's tolower in the default locale changes nothing else.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

bool CaseInsensitiveLess::operator()(std::u16string_view a, std::u16string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return FoldAscii(x) < FoldAscii(y); });
}

}  // namespace ZundInstaller
