#pragma once

#include <string>

#include "Installer/src/installer/settings/DownloadArguments.h"

// The "params" query text of download parameters: name=value pairs joined by "&".
// Nothing is escaped.
namespace ZundInstaller {

// The text with "name=value" appended ("&" first unless the text is empty or ends with
// "&"); unchanged when the name or the value is empty.
std::u16string AppendQueryPair(const std::u16string& query, const std::u16string& name, const std::u16string& value);

// The map's "params" (created empty when absent) without the first pair that contains
// `name` (plain text search), with the "&" that joined it.
std::u16string RemoveQueryPair(DownloadArguments& arguments, const std::u16string& name);

// Adds every pair of `query` to the map as an entry of its own; "params" stays.
void ParseQueryPairs(DownloadArguments& arguments, const std::u16string& query);

}  // namespace ZundInstaller
