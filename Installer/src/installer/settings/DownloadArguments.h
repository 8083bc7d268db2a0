#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ZundInstaller {

// Orders parameter names with the ASCII letters folded to lower case, so that
// "DOWNLOAD_LINK" and "download_link" name one parameter.
struct CaseInsensitiveLess {
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// Download parameters by name. Assigning under a name that is present in another letter
// case replaces the value; the entry keeps the spelling of its first insertion.
using DownloadArguments = std::map<std::u16string, std::u16string, CaseInsensitiveLess>;

}  // namespace ZundInstaller
