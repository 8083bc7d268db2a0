#include "tools/resources/resource_manifest.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/machine/text.h"

namespace pv::tools {
namespace {

using platform::ResourceKey;

// The one numeric type ReadManifest refuses, with the version-resource error.
constexpr WORD kVersionType = 16;

std::string Where(const std::filesystem::path& manifest, int line) {
  return manifest.string() + ":" + std::to_string(line) + ": ";
}

ResourceKey ParseKey(const std::string& token, const std::string& where) {
  const bool digits = std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    // The length test runs first so stoul never sees a long digit run; "70000" has five digits,
    // passes it, and is then refused for exceeding 65535.
    if (token.size() > 5 || std::stoul(token) > 0xFFFF) throw ManifestError(where + "number out of range: " + token);
    return ResourceKey::Number(static_cast<WORD>(std::stoul(token)));
  }
  // Any other token becomes upper-case UTF-16 text, so "settings" and "SETTINGS" give the same
  // key.
  const std::u16string text = platform::Upcase(platform::ToUtf16(token));
  if (text.size() >= 0xFFFF) throw ManifestError(where + "name too long");
  return ResourceKey::Text(text);
}

WORD ParseLanguage(const std::string& token, const std::string& where) {
  constexpr std::string_view kPrefix = "language=";
  // Taking the substring before the prefix test keeps substr in range for tokens shorter than the
  // prefix; the test below still rejects those.
  const std::string value = token.substr(std::min(token.size(), kPrefix.size()));
  if (!token.starts_with(kPrefix) || value.empty() || value.size() > 5 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::stoul(value) > 0xFFFF) {
    throw ManifestError(where + "expected language=<number>, found " + token);
  }
  return static_cast<WORD>(std::stoul(value));
}

void AddFolder(std::vector<ManifestEntry>& out, const ResourceKey& type, const std::string& prefix,
               const std::filesystem::path& folder, const std::string& where) {
  if (!std::filesystem::is_directory(folder)) throw ManifestError(where + "no such folder: " + folder.string());
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  // Directory iteration order is unspecified, so sorting keeps the entry order the same on every
  // build.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // The generic form uses '/' on every platform, so ui/styles/main.css under prefix UI becomes
    // the name UI/STYLES/MAIN.CSS.
    const std::string relative = std::filesystem::relative(file, folder).generic_string();
    out.push_back({type, ParseKey(prefix.empty() ? relative : prefix + "/" + relative, where), 0, file});
  }
}

}  // namespace

std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& manifest) {
  std::ifstream in(manifest);
  if (!in) throw ManifestError(manifest.string() + ": cannot read the manifest");
  const std::filesystem::path base = manifest.parent_path();
  std::vector<ManifestEntry> entries;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::string where = Where(manifest, number);
    std::istringstream line(text);
    std::vector<std::string> tokens;
    for (std::string token; line >> token;) tokens.push_back(token);
    if (tokens.empty() || tokens[0].starts_with("#")) continue;
    if (tokens.size() < 3 || tokens.size() > 4) {
      throw ManifestError(where + "expected <type> <name> <file> [language=<n>]");
    }
    const ResourceKey type = ParseKey(tokens[0], where);
    if (type.is_number && type.number == kVersionType) {
      throw ManifestError(where + "the version resource comes from the version given to the build");
    }
    // The file or folder token is resolved against the manifest's own folder, not the working
    // directory.
    const std::filesystem::path path = base / tokens[2];
    if (tokens[1].ends_with("/*")) {
      if (tokens.size() != 3) throw ManifestError(where + "a folder entry takes no language");
      AddFolder(entries, type, tokens[1].substr(0, tokens[1].size() - 2), path, where);
      continue;
    }
    if (!std::filesystem::is_regular_file(path)) throw ManifestError(where + "no such file: " + path.string());
    const WORD language = tokens.size() == 4 ? ParseLanguage(tokens[3], where) : WORD{0};
    entries.push_back({type, ParseKey(tokens[1], where), language, path});
  }
  // Runs after all lines, so entries from folder expansion are compared too; each entry is checked
  // against all earlier ones, and the message names the later one.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (entries[i].language == entries[j].language && entries[i].type.Matches(entries[j].type) &&
          entries[i].name.Matches(entries[j].name)) {
        throw ManifestError(manifest.string() + ": resource listed twice: " + entries[i].type.Describe() + " " +
                            entries[i].name.Describe());
      }
    }
  }
  return entries;
}

}  // namespace pv::tools
