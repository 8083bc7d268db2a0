#pragma once

// The layout of an executable file of ours. The build writes the linked ELF image, then
// an optional resource archive, then an optional signature over everything before it:
//
//   [ELF image][archive][archive trailer][CMS signature][signature trailer]
//
// Each appended block ends in a 16-byte trailer: an 8-byte magic and the block's length
// (little-endian 64-bit), so that a reader finds the blocks from the end of the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pv::platform {

inline constexpr std::string_view kResourceArchiveMagic = "PV-RSRC1";
inline constexpr std::string_view kSignatureMagic = "PV-SIGN1";
inline constexpr std::size_t kTrailerSize = 16;

struct ExecutableLayout {
  // The linked image: everything before the archive (or before the signature when there
  // is no archive, or the whole file).
  std::span<const std::uint8_t> image;
  // The archive without its trailer; unset when the file carries none.
  std::optional<std::span<const std::uint8_t>> archive;
  // The signature block without its trailer, and the bytes it signs (everything before
  // it); unset when the file is unsigned.
  std::optional<std::span<const std::uint8_t>> signature;
  std::span<const std::uint8_t> signed_bytes;
};

// The block that a trailer with `magic` at the end of `file` closes.
struct TrailingBlock {
  enum class State { kAbsent, kPresent, kCorrupt } state = State::kAbsent;
  std::span<const std::uint8_t> block;   // without the trailer
  std::span<const std::uint8_t> before;  // everything before the block
};
TrailingBlock FindTrailingBlock(std::span<const std::uint8_t> file, std::string_view magic);

// Splits a file into its parts. Returns nullopt when a trailer is present but its block
// does not fit in the file (a truncated or corrupt file); never reads out of bounds.
std::optional<ExecutableLayout> SplitExecutable(std::span<const std::uint8_t> file);

// Appends `block` and its trailer to `out`.
void AppendBlock(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> block, std::string_view magic);

// True when the bytes start like an ELF image.
bool LooksLikeElf(std::span<const std::uint8_t> file);

}  // namespace pv::platform
