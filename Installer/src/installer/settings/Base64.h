#pragma once

#include <string>
#include <string_view>

namespace ZundInstaller {

// Standard Base64 alphabet with "=" padding and no line breaks: the form in which the
// installer stores signatures, encrypted texts and its keys.
std::string Base64Encode(std::string_view bytes);

// Decodes Base64 text into bytes. ASCII white space is skipped; any other character
// outside the alphabet, misplaced padding or a length that is not a whole number of
// four-character groups raises std::runtime_error, so that a truncated or damaged text
// never decodes into plausible but wrong bytes.
std::string Base64Decode(std::string_view text);

}  // namespace ZundInstaller
