#pragma once

// A package is a compound file (OLE structured storage). libmsi trusts the file's
// allocation chains and directory, and a damaged file can make it read through a stream
// it failed to open. Packages are therefore checked before libmsi sees them.

#include <filesystem>

namespace pv::platform {

// True when the file is a structurally sound compound file: its header, allocation
// tables and directory are consistent, and every stream's chain lies inside the file and
// is long enough for the stream's size. Says nothing about the streams' contents.
bool IsSoundCompoundFile(const std::filesystem::path& path);

}  // namespace pv::platform
