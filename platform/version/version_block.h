#pragma once

// The VS_VERSIONINFO block of a version resource, as Windows lays it out: a header
// (length, value length, type, the key "VS_VERSION_INFO" in UTF-16 with its terminator),
// padding to 32 bits, then the VS_FIXEDFILEINFO value.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/include/version.h"

namespace pv::platform {

using FourPartVersion = std::array<std::uint16_t, 4>;  // major, minor, build, revision

// The block of an application with these file and product versions.
std::vector<std::uint8_t> BuildVersionBlock(const FourPartVersion& file_version, const FourPartVersion& product_version);

// The offset of the fixed information in a block, or nullopt when the block is not a
// well-formed VS_VERSIONINFO that fits in `block`.
std::optional<std::size_t> FixedFileInfoOffset(std::span<const std::uint8_t> block);

}  // namespace pv::platform
