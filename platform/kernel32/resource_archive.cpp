/*
 * Reads and writes the little-endian resource archive format and looks entries up by type and
 * name. Reader walks a byte span with a bounds-checked offset. ParseResourceArchive uses it to
 * build entries whose data spans point into the parsed block, so the block must outlive those
 * entries. SerializeResourceArchive writes the same layout with Write and WriteKey. ResourceKey
 * turns the arguments of the resource functions into numeric or text keys.
 */
#include "platform/kernel32/resource_archive.h"

#include "platform/machine/text.h"

namespace pv::platform {
namespace {

// A key length never reaches 0xFFFF, so this value marks a numeric key.
constexpr WORD kNumberTag = 0xFFFF;

// Pointer values up to 0xFFFF are MAKEINTRESOURCE numbers rather than string addresses.
bool IsNumberArgument(const void* argument) { return reinterpret_cast<ULONG_PTR>(argument) <= 0xFFFF; }

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Assembles size bytes little-endian by shifting in the highest byte first. offset_ only
  // advances after this check passes, so it never exceeds the span size and the subtraction cannot
  // wrap.
  bool Read(std::uint32_t& value, int size) {
    if (bytes_.size() - offset_ < static_cast<std::size_t>(size)) return false;
    value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes_[offset_ + i];
    offset_ += size;
    return true;
  }

  // A zero length is rejected. A text key cut short by the end of the block fails partway through.
  bool ReadKey(ResourceKey& key) {
    std::uint32_t tag = 0;
    if (!Read(tag, 2)) return false;
    if (tag == kNumberTag) {
      std::uint32_t number = 0;
      if (!Read(number, 2)) return false;
      key = ResourceKey::Number(static_cast<WORD>(number));
      return true;
    }
    if (tag == 0) return false;
    std::u16string text(tag, u'\0');
    for (auto& unit : text) {
      std::uint32_t value = 0;
      if (!Read(value, 2)) return false;
      unit = static_cast<char16_t>(value);
    }
    key = ResourceKey::Text(std::move(text));
    return true;
  }

  // out is a view into the block, not a copy.
  bool ReadBytes(std::size_t size, std::span<const std::uint8_t>& out) {
    if (bytes_.size() - offset_ < size) return false;
    out = bytes_.subspan(offset_, size);
    offset_ += size;
    return true;
  }

  bool AtEnd() const { return offset_ == bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - offset_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Writes the low size bytes, least significant first.
void Write(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void WriteKey(std::vector<std::uint8_t>& out, const ResourceKey& key) {
  if (key.is_number) {
    Write(out, kNumberTag, 2);
    Write(out, key.number, 2);
    return;
  }
  Write(out, static_cast<std::uint32_t>(key.text.size()), 2);
  for (const char16_t unit : key.text) Write(out, unit, 2);
}

}  // namespace

ResourceKey ResourceKey::FromArgument(LPCWSTR argument) {
  if (IsNumberArgument(argument)) return Number(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(argument)));
  return Text(argument);
}

ResourceKey ResourceKey::FromArgument(LPCSTR argument) {
  if (IsNumberArgument(argument)) return Number(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(argument)));
  return Text(ToUtf16(argument));
}

// A number key never matches a text key, and text keys compare ignoring case.
bool ResourceKey::Matches(const ResourceKey& other) const {
  if (is_number != other.is_number) return false;
  return is_number ? number == other.number : EqualsIgnoreCase(text, other.text);
}

std::string ResourceKey::Describe() const { return is_number ? "#" + std::to_string(number) : ToUtf8(text); }

std::optional<std::vector<ResourceEntry>> ParseResourceArchive(std::span<const std::uint8_t> block) {
  Reader reader(block);
  std::uint32_t count = 0;
  if (!reader.Read(count, 4)) return std::nullopt;
  // Every entry takes at least 14 bytes; a larger count cannot be honest.
  if (count > reader.Remaining() / 14) return std::nullopt;
  std::vector<ResourceEntry> entries;
  entries.reserve(count);
  // A failure in any entry discards every entry read so far.
  for (std::uint32_t i = 0; i < count; ++i) {
    ResourceEntry entry;
    std::uint32_t language = 0;
    std::uint32_t size = 0;
    if (!reader.ReadKey(entry.type) || !reader.ReadKey(entry.name) || !reader.Read(language, 2) ||
        !reader.Read(size, 4) || !reader.ReadBytes(size, entry.data)) {
      return std::nullopt;
    }
    entry.language = static_cast<WORD>(language);
    entries.push_back(std::move(entry));
  }
  // Bytes left after the counted entries make the whole block invalid.
  if (!reader.AtEnd()) return std::nullopt;
  return entries;
}

std::vector<std::uint8_t> SerializeResourceArchive(const std::vector<ResourceEntry>& entries) {
  std::vector<std::uint8_t> out;
  Write(out, static_cast<std::uint32_t>(entries.size()), 4);
  for (const auto& entry : entries) {
    WriteKey(out, entry.type);
    WriteKey(out, entry.name);
    Write(out, entry.language, 2);
    Write(out, static_cast<std::uint32_t>(entry.data.size()), 4);
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  }
  return out;
}

// An entry with language 0 is returned at once; otherwise the first matching entry wins. Example:
// given (type 6, name 1, language 9) and (6, 1, 0), the lookup returns the second. A lookup of (6,
// 2) returns null with kNameNotFound, and a type that never appears gives kTypeNotFound.
const ResourceEntry* FindResourceEntry(const std::vector<ResourceEntry>& entries, const ResourceKey& type,
                                       const ResourceKey& name, ResourceLookupError& error) {
  bool type_seen = false;
  const ResourceEntry* first = nullptr;
  for (const auto& entry : entries) {
    if (!entry.type.Matches(type)) continue;
    type_seen = true;
    if (!entry.name.Matches(name)) continue;
    if (entry.language == 0) {
      error = ResourceLookupError::kNone;
      return &entry;
    }
    if (!first) first = &entry;
  }
  error = first ? ResourceLookupError::kNone
                : (type_seen ? ResourceLookupError::kNameNotFound : ResourceLookupError::kTypeNotFound);
  return first;
}

}  // namespace pv::platform
