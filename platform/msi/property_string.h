#pragma once

// The property part of an install command line, read as the Windows Installer reads it:
// NAME=value pairs separated by blanks; a double quote anywhere in a value starts or ends
// a quoted run in which blanks belong to the value, and "" inside a quoted run is one
// double quote.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv::platform {

using PropertyList = std::vector<std::pair<std::u16string, std::u16string>>;

// The pairs in order (a later pair of the same name wins when they are applied); nullopt
// for a text that is no property string (a word without "=", an empty name, an
// unterminated quote).
std::optional<PropertyList> ParsePropertyString(std::u16string_view text);

// A public property's name has no lower-case letter; only public properties pass from a
// command line into the install and are recorded with the product.
bool IsPublicProperty(std::u16string_view name);

}  // namespace pv::platform
