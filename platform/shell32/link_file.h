#pragma once

// The link files of this machine: a small JSON document with the link's target, its
// arguments and its description, marked so that other files are not taken for links.

#include <filesystem>
#include <optional>
#include <string>

namespace pv::platform {

struct LinkData {
  std::u16string target;
  std::u16string arguments;
  std::u16string description;
};

// Writes the whole file at once (a reader sees the old or the new link). Throws
// std::filesystem::filesystem_error when it cannot.
void WriteLinkFile(const std::filesystem::path& file, const LinkData& link);

// nullopt when the file is not a link of this machine. Throws
// std::filesystem::filesystem_error when it cannot be read.
std::optional<LinkData> ReadLinkFile(const std::filesystem::path& file);

}  // namespace pv::platform
