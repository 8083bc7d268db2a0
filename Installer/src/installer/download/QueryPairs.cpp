/*
 * Edits and splits the plain "name=value&..." text kept under "params". Appending adds one pair,
 * removal cuts the pair where the name first occurs, and parsing copies every pair into the map as
 * its own entry.
 */
#include "Installer/src/installer/download/QueryPairs.h"

#include <exception>
#include <regex>

#include "Installer/src/installer/download/TextConversion.h"

namespace ZundInstaller {

std::u16string AppendQueryPair(const std::u16string& query, const std::u16string& name, const std::u16string& value) {
  if (name.empty() || value.empty()) return query;
  std::u16string result = query;
  // Example: "a=1" with mkey2=x gives "a=1&mkey2=x"; "a=1&" gives the same without a second "&".
  if (!result.empty() && result.back() != u'&') result += u'&';
  return result + name + u'=' + value;
}

std::u16string RemoveQueryPair(DownloadArguments& arguments, const std::u16string& name) {
  const std::u16string& params = arguments[u"params"];
  if (params.empty() || name.empty()) return params;
  const auto at = params.find(name);
  if (at == std::u16string::npos) return params;
  std::u16string before = params.substr(0, at);
  const std::u16string after = params.substr(at);
  const auto amp = after.find(u'&');
  // The last pair is dropped with the "&" before it; any other pair is dropped with the "&" after
  // it. Example: "a=1&mkey2=x&b=2" keeps "a=1&" and "b=2".
  if (amp == std::u16string::npos) {
    if (!before.empty() && before.back() == u'&') before.pop_back();
    return before;
  }
  return before + after.substr(amp + 1);
}

void ParseQueryPairs(DownloadArguments& arguments, const std::u16string& query) {
  try {
    // Matched on the UTF-8 form: "&", "=" and the letters are ASCII in both.
    static const std::regex pair("&?([^=]+)=([^&]+)&?", std::regex::icase);
    // A failed conversion gives an empty text and so no pairs; a regex error is swallowed, keeping
    // pairs added before it.
    const std::string text = Utf8FromWide(query);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pair); match != std::sregex_iterator(); ++match) {
      if ((*match)[1].length() > 0 && (*match)[2].length() > 0) {
        arguments[Utf8ToWide((*match)[1].str())] = Utf8ToWide((*match)[2].str());
      }
    }
  } catch (const std::exception&) {
    // A query that cannot be split adds nothing more.
  }
}

}  // namespace ZundInstaller
