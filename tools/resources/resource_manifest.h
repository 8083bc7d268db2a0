#pragma once

// The resource manifest of a final executable: which files go into its resource archive.
//
// One entry per line; blank lines and lines starting with '#' are ignored. Tokens are
// separated by blanks; paths are relative to the manifest's folder.
//
//   <type> <name> <file> [language=<n>]   one resource from one file
//   <type> <prefix>/* <folder>             every file below the folder, named
//                                          <prefix>/<relative path> (e.g. UI-DATA UI/* ui)
//
// A type or name made only of digits is a number (MAKEINTRESOURCE), anything else a text,
// stored upper-case as the resource compiler stores it. The language is 0 (neutral)
// unless given. The version resource is not listed here; the packer makes it.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel32/resource_archive.h"

namespace pv::tools {

struct ManifestEntry {
  platform::ResourceKey type;
  platform::ResourceKey name;
  WORD language = 0;
  std::filesystem::path file;
};

// A manifest that cannot be used; the message names the file and line.
class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a manifest and expands its folder entries (sorted by name, so the archive is the
// same on every build). Throws ManifestError for a malformed line, a missing file or folder,
// a duplicate resource, or a version resource.
std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& manifest);

}  // namespace pv::tools
