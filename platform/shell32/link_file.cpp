/*
 * Stores a shell link as a JSON file with a format tag and a version number beside its target,
 * arguments and description. WriteLinkFile converts the strings to UTF-8, writes them to a .new
 * file and renames it over the link. ReadLinkFile throws only when the file cannot be opened. Any
 * content that is not a complete link of this format and version gives nullopt.
 */
#include "platform/shell32/link_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/machine/text.h"

namespace pv::platform {
namespace {

constexpr const char* kFormat = "PV shell link";
constexpr int kVersion = 1;

}  // namespace

void WriteLinkFile(const std::filesystem::path& file, const LinkData& link) {
  // Each UTF-16 field is stored as UTF-8.
  const nlohmann::json json = {{"format", kFormat},
                               {"version", kVersion},
                               {"target", ToUtf8(link.target)},
                               {"arguments", ToUtf8(link.arguments)},
                               {"description", ToUtf8(link.description)}};
  auto temporary = file;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << json.dump(2) << '\n';
    if (!out) {
      std::error_code error;
      std::filesystem::remove(temporary, error);
      // A failed write removes the partial temporary file and is reported as permission_denied,
      // naming the temporary path.
      throw std::filesystem::filesystem_error("cannot write the link", temporary,
                                              std::make_error_code(std::errc::permission_denied));
    }
  }
  std::filesystem::rename(temporary, file);
}

std::optional<LinkData> ReadLinkFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // Tells a missing file apart from one that exists but cannot be opened.
    const auto code = std::filesystem::exists(file) ? std::errc::permission_denied : std::errc::no_such_file_or_directory;
    throw std::filesystem::filesystem_error("cannot read the link", file, std::make_error_code(code));
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Parsing with exceptions off gives a discarded value for bad JSON, which fails the is_object
  // test below.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  // value() falls back to "" and 0 when a key is missing, so a file without a format or version is
  // rejected.
  if (!json.is_object() || json.value("format", "") != kFormat || json.value("version", 0) != kVersion) {
    return std::nullopt;
  }
  try {
    return LinkData{ToUtf16(json.at("target").get<std::string>()), ToUtf16(json.at("arguments").get<std::string>()),
                    ToUtf16(json.at("description").get<std::string>())};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pv::platform
