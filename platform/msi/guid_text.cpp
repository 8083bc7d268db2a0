/*
 * Checks that text is a braced 38-character GUID with its hyphens in the fixed places. It returns
 * the text with lowercase hex letters made uppercase; any other length or character gives nullopt.
 */
#include "platform/msi/guid_text.h"

namespace pv::platform {

std::optional<std::u16string> NormalizeGuidText(std::u16string_view text) {
  constexpr std::u16string_view kShape = u"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != kShape.size()) return std::nullopt;
  std::u16string normalized(text);
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    char16_t& c = normalized[i];
    if (kShape[i] != u'X') {
      if (c != kShape[i]) return std::nullopt;
    } else if (c >= u'a' && c <= u'f') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
      return std::nullopt;
    }
  }
  return normalized;
}

}  // namespace pv::platform
