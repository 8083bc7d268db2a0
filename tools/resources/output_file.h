#pragma once

// Writing a build output whole or not at all, with the permissions of its input.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace pv::tools {

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path`, gives it the permissions of
// `permissions_of`, and renames it into place. Throws std::runtime_error on failure.
void WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     const std::filesystem::path& permissions_of);

}  // namespace pv::tools
