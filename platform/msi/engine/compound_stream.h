#pragma once

// Copies one stream of a package (a compound file) into a file of its own. libmsi's
// stream reader copies its buffer over and over and takes seconds for a cabinet of tens
// of megabytes; the file structure itself is simple, and IsSoundCompoundFile has checked
// it before the service reads anything.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pv::platform::msi_engine {

// The name a package stores a stream under: pairs (and a last single) of the characters
// 0-9 A-Z a-z . _ packed into one character each (0x3800 + a + 64 b, 0x4800 + a).
std::u16string EncodedStreamName(std::u16string_view name);

// Writes the stream with that (encoded) name to `target`; false when the file has no
// such stream or its chains do not hold it.
// Where the stream lies in the file when its sectors follow each other: offset and size.
struct StreamRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};
std::optional<StreamRange> ContiguousCompoundStream(const std::filesystem::path& file, std::u16string_view encoded_name);

bool CopyCompoundStream(const std::filesystem::path& file, std::u16string_view encoded_name,
                        const std::filesystem::path& target);

}  // namespace pv::platform::msi_engine
