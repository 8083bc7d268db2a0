#pragma once

#include <string>
#include <string_view>

namespace ZundInstaller {

// Windows path joining: one backslash between the parts, none added when the left part
// is empty or already ends in a separator.
std::u16string JoinPath(std::u16string_view left, std::u16string_view right);

}  // namespace ZundInstaller
