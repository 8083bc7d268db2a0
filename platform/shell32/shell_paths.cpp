/*
 * Tells addresses from file paths for the shell functions. An address has a scheme of two or more
 * characters before its first colon; anything else is a path, relative unless it starts with a
 * drive or a slash.
 */
#include "platform/shell32/shell_paths.h"

#include "platform/machine/text.h"

namespace pv::platform {

std::optional<std::u16string> AddressScheme(std::u16string_view file) {
  const auto colon = file.find(u':');
  // The check colon < 2 keeps "C:\x" a path, because a one-letter prefix is a drive.
  if (colon == std::u16string_view::npos || colon < 2) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    const char16_t unit = file[i];
    const bool allowed = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                         (i > 0 && ((unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' || unit == u'.'));
    if (!allowed) return std::nullopt;
  }
  return std::u16string(file.substr(0, colon));
}

bool HasAssociatedScheme(std::u16string_view scheme) {
  return EqualsIgnoreCase(scheme, u"http") || EqualsIgnoreCase(scheme, u"https") ||
         EqualsIgnoreCase(scheme, u"mailto");
}

bool IsRelativePath(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') return false;
  return path.empty() || (path[0] != u'\\' && path[0] != u'/');
}

}  // namespace pv::platform
