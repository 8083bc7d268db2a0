/*
 * Reads and writes the trailer-framed blocks appended to executables. Blocks are peeled from the
 * end: first the signature, then the archive, leaving the image.
 */
#include "platform/kernel32/executable_layout.h"

#include <cstring>

namespace pv::platform {
namespace {

std::uint64_t ReadLength(const std::uint8_t* p) {
  std::uint64_t value = 0;
  // Little-endian, so p[7] is the most significant byte: the bytes 10 00 00 00 00 00 00 00 give
  // 16.
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// When `file` ends in a trailer with `magic`, the block before it; `corrupt` is set when the
// trailer claims more bytes than there are.
std::optional<std::span<const std::uint8_t>> TakeBlock(std::span<const std::uint8_t>& file, std::string_view magic,
                                                       bool& corrupt) {
  const TrailingBlock found = FindTrailingBlock(file, magic);
  if (found.state != TrailingBlock::State::kPresent) {
    corrupt = found.state == TrailingBlock::State::kCorrupt;
    return std::nullopt;
  }
  // Shrinking `file` to the bytes before the block lets the next call look at the next trailer
  // inward.
  file = found.before;
  return found.block;
}

}  // namespace

TrailingBlock FindTrailingBlock(std::span<const std::uint8_t> file, std::string_view magic) {
  TrailingBlock found;
  found.before = file;
  if (file.size() < kTrailerSize) return found;
  const std::uint8_t* trailer = file.data() + file.size() - kTrailerSize;
  // Compares magic.size() bytes, which is the trailer's first 8 for both magics.
  if (std::memcmp(trailer, magic.data(), magic.size()) != 0) return found;
  const std::uint64_t length = ReadLength(trailer + 8);
  const std::size_t available = file.size() - kTrailerSize;
  // Checking against the bytes before the trailer keeps subspan in bounds. For example, a 100-byte
  // file leaves 84 bytes, so a length of 90 is corrupt.
  if (length > available) {
    found.state = TrailingBlock::State::kCorrupt;
    return found;
  }
  found.state = TrailingBlock::State::kPresent;
  found.block = file.subspan(available - length, length);
  found.before = file.first(available - length);
  return found;
}

std::optional<ExecutableLayout> SplitExecutable(std::span<const std::uint8_t> file) {
  ExecutableLayout layout;
  bool corrupt = false;
  std::span<const std::uint8_t> rest = file;
  layout.signature = TakeBlock(rest, kSignatureMagic, corrupt);
  // Set before the archive is removed, so the signed bytes cover the image, the archive and the
  // archive trailer.
  layout.signed_bytes = rest;
  if (!corrupt) layout.archive = TakeBlock(rest, kResourceArchiveMagic, corrupt);
  if (corrupt) return std::nullopt;
  layout.image = rest;
  return layout;
}

void AppendBlock(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> block, std::string_view magic) {
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), magic.begin(), magic.end());
  std::uint64_t length = block.size();
  for (int i = 0; i < 8; ++i) {
    // Writes the low byte first, which is the order ReadLength expects.
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    length >>= 8;
  }
}

bool LooksLikeElf(std::span<const std::uint8_t> file) {
  return file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F';
}

}  // namespace pv::platform
