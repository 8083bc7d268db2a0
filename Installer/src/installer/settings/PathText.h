#pragma once

#include <string>
#include <string_view>

namespace ZundInstaller {

// UTF-16 path text as UTF-8, the form in which the settings store opens files and quotes
// them in its messages. Unpaired surrogates become U+FFFD, as the system conversion does.
std::string PathToUtf8(std::u16string_view path);

}  // namespace ZundInstaller
