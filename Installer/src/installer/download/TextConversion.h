#pragma once

#include <string>

// UTF-8 <-> UTF-16 for JSON texts, registry names and log lines, over the Windows
// library's conversion. Malformed input is substituted; an empty input gives empty text.
namespace ZundInstaller {

std::string Utf8FromWide(const std::u16string& text);
std::u16string Utf8ToWide(const std::string& text);

}  // namespace ZundInstaller
