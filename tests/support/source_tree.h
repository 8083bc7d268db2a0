#pragma once

#include <filesystem>

namespace pv::testing {

// The checkout the tests were built from (fixtures and fakes live there).
std::filesystem::path SourceDir();

// The build tree (generated fixtures, built programs).
std::filesystem::path BinaryDir();

}  // namespace pv::testing
