/*
 * Both folders are fixed at compile time by macros the build defines.
 */
#include "tests/support/source_tree.h"

namespace pv::testing {

std::filesystem::path SourceDir() { return PV_SOURCE_DIR; }

std::filesystem::path BinaryDir() { return PV_BINARY_DIR; }

}  // namespace pv::testing
