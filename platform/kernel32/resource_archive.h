#pragma once

// The resource archive appended to our executables (see executable_layout.h): typed,
// named or numbered entries with a language, as a Windows resource table holds them.
//
// Encoding (little-endian):
//   u32 entry count, then per entry: type key, name key, u16 language, u32 size, data.
//   A key is u16 0xFFFF followed by a u16 number, or a u16 length (1..0xFFFE) followed by
//   that many UTF-16 units.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/include/win_types.h"

namespace pv::platform {

// A resource type or name: a number (MAKEINTRESOURCE) or a text. Texts compare without
// regard to case, as Windows looks resources up.
struct ResourceKey {
  bool is_number = false;
  WORD number = 0;
  std::u16string text;

  static ResourceKey Number(WORD value) { return {true, value, {}}; }
  static ResourceKey Text(std::u16string value) { return {false, 0, std::move(value)}; }
  // A key from the pointer-or-number argument of the resource functions.
  static ResourceKey FromArgument(LPCWSTR argument);
  static ResourceKey FromArgument(LPCSTR argument);

  bool Matches(const ResourceKey& other) const;
  // For messages: "#10005" or the text in UTF-8.
  std::string Describe() const;
};

struct ResourceEntry {
  ResourceKey type;
  ResourceKey name;
  WORD language = 0;
  std::span<const std::uint8_t> data;  // points into the archive (or the owner's buffer)
};

// Parses an archive block. Returns nullopt when the block is truncated or malformed: no
// entry may reach past the block, keys must be well-formed, nothing may follow the last
// entry.
std::optional<std::vector<ResourceEntry>> ParseResourceArchive(std::span<const std::uint8_t> block);

// Encodes entries as an archive block (without its trailer).
std::vector<std::uint8_t> SerializeResourceArchive(const std::vector<ResourceEntry>& entries);

// What FindResourceW reports when a lookup fails.
enum class ResourceLookupError { kNone, kTypeNotFound, kNameNotFound };

// The entry of `type` and `name`, preferring the neutral language, else the first entry of
// that type and name; `error` says which part was missing when there is none.
const ResourceEntry* FindResourceEntry(const std::vector<ResourceEntry>& entries, const ResourceKey& type,
                                       const ResourceKey& name, ResourceLookupError& error);

}  // namespace pv::platform
