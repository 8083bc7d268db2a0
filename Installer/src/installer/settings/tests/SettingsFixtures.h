/*
 * Test helpers that find fixture files under the source tree, read one whole into a string, and
 * keep only the message lines that are not warnings.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/source_tree.h"

namespace ZundInstaller::Testing {

inline std::filesystem::path FixturePath(const std::string& name) {
  return pv::testing::SourceDir() / "Installer/src/installer/settings/tests/fixtures" / name;
}

inline std::string FixtureText(const std::string& name) {
  std::ifstream file(FixturePath(name), std::ios::binary);
  // Binary mode keeps line endings as stored, so the fixture text matches the file byte for byte.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The lines of a message list that are not warnings.
inline std::vector<std::string> ErrorLines(const std::vector<std::string>& lines) {
  std::vector<std::string> errors;
  for (const auto& line : lines) {
    // rfind from position 0 matches only at the start of the line, so a line is dropped only when
    // it begins with the warning prefix.
    if (line.rfind("Warning. ", 0) != 0) errors.push_back(line);
  }
  return errors;
}

}  // namespace ZundInstaller::Testing
