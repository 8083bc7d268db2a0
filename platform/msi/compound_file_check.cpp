/*
 * Decides whether a file is a structurally consistent compound file. Checker reads the header and
 * checks its fixed fields, then builds the sector allocation table from the header's entries and
 * the extra table sectors chained after it, and then reads the directory and the small-stream
 * table through that table. Finally it checks each directory entry's links and each stream's
 * chain, and walks the tree of entries from the root. Run must be called once on a fresh Checker,
 * because each step relies on members filled by the steps before it. Any inconsistency makes the
 * whole check false.
 */
#include "platform/msi/compound_file_check.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace pv::platform {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// kEndOfChain ends a chain, and kNoStream marks an absent link in a directory entry.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kHeaderDifatEntries = 109;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::size_t kDirectoryEntrySize = 128;

enum EntryType : std::uint8_t { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };

// All header and table fields are little-endian.
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

class Checker {
 public:
  explicit Checker(const std::filesystem::path& path) : file_(path, std::ios::binary) {}

  bool Run() {
    // An unopened or unreadable file is reported as unsound rather than as an error.
    if (!file_) return false;
    file_.seekg(0, std::ios::end);
    const auto file_size = static_cast<std::uint64_t>(file_.tellg());
    std::array<std::uint8_t, 512> header{};
    if (file_size < header.size() || !ReadAt(0, header.data(), header.size())) return false;
    if (std::memcmp(header.data(), kSignature.data(), kSignature.size()) != 0) return false;
    // The byte-order field at 0x1C must be 0xFFFE.
    if (Read16(&header[0x1C]) != 0xFFFE) return false;
    const auto major = Read16(&header[0x1A]);
    const auto sector_shift = Read16(&header[0x1E]);
    // Only the two layouts the format allows are accepted: version 3 with 512-byte sectors and
    // version 4 with 4096-byte sectors.
    if (!((major == 3 && sector_shift == 9) || (major == 4 && sector_shift == 12))) return false;
    // The small-sector shift must be 6, matching kMiniSectorSize of 64, and the cutoff must be
    // 4096.
    if (Read16(&header[0x20]) != 6 || Read32(&header[0x38]) != kMiniStreamCutoff) return false;
    major_ = major;
    sector_size_ = 1u << sector_shift;
    if (file_size < sector_size_) return false;
    // The header fills the first sector-sized block, so it is not counted. A 3 MB version 3 file
    // gives (3145728-512)/512 = 6143 sectors. The cap keeps every valid index below the chain
    // markers.
    sector_count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>((file_size - sector_size_) / sector_size_, kEndOfChain - 1));

    if (!ReadFat(header)) return false;
    const auto directory = ReadChainData(Chain(fat_, Read32(&header[0x30]), sector_count_));
    if (!directory || directory->size() < kDirectoryEntrySize) return false;
    if (!ReadMiniFat(Read32(&header[0x3C]), Read32(&header[0x40]))) return false;
    return CheckDirectory(*directory);
  }

 private:
  bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    // A read that hit the end of the file sets flags that would make later seeks fail, so they are
    // cleared first.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(file_.gcount()) == size;
  }

  std::optional<std::vector<std::uint8_t>> ReadSector(std::uint32_t sector) {
    // Indices at or past sector_count_ would lie beyond the end of the file.
    if (sector >= sector_count_) return std::nullopt;
    std::vector<std::uint8_t> data(sector_size_);
    // Sector n starts at (n+1)*sector_size_, after the header block.
    if (!ReadAt((static_cast<std::uint64_t>(sector) + 1) * sector_size_, data.data(), data.size())) return std::nullopt;
    return data;
  }

  // The sectors of a chain, at most `limit` of them; nullopt for an entry outside the
  // table or the file, or a chain that does not end (a cycle).
  std::optional<std::vector<std::uint32_t>> Chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                                  std::uint32_t bound) const {
    std::vector<std::uint32_t> sectors;
    // A start of kEndOfChain gives an empty chain. Any other index is checked before it is used to
    // find the next one.
    for (std::uint32_t sector = start; sector != kEndOfChain; sector = table[sector]) {
      // A chain with more links than the table has entries must visit some sector twice.
      if (sector >= table.size() || sector >= bound || sectors.size() >= table.size()) return std::nullopt;
      sectors.push_back(sector);
    }
    return sectors;
  }

  std::optional<std::vector<std::uint8_t>> ReadChainData(const std::optional<std::vector<std::uint32_t>>& chain) {
    if (!chain) return std::nullopt;
    std::vector<std::uint8_t> data;
    for (const auto sector : *chain) {
      const auto bytes = ReadSector(sector);
      if (!bytes) return std::nullopt;
      data.insert(data.end(), bytes->begin(), bytes->end());
    }
    return data;
  }

  static void AppendEntries(const std::vector<std::uint8_t>& bytes, std::size_t count, std::vector<std::uint32_t>& out) {
    for (std::size_t i = 0; i < count; ++i) out.push_back(Read32(&bytes[i * 4]));
  }

  bool ReadFat(const std::array<std::uint8_t, 512>& header) {
    const auto fat_sector_count = Read32(&header[0x2C]);
    // At least one table sector is required, and no more than the file can hold.
    if (fat_sector_count == 0 || fat_sector_count > sector_count_) return false;
    std::vector<std::uint32_t> fat_sectors;
    // The header holds the first 109 table sector numbers, starting at 0x4C.
    for (std::uint32_t i = 0; i < kHeaderDifatEntries && fat_sectors.size() < fat_sector_count; ++i) {
      fat_sectors.push_back(Read32(&header[0x4C + i * 4]));
    }
    // Each further sector in that list holds sector_size_/4-1 numbers, which is 127 for 512-byte
    // sectors, and its last four bytes give the next such sector.
    const std::uint32_t per_difat_sector = sector_size_ / 4 - 1;
    std::uint32_t difat = Read32(&header[0x44]);
    for (std::uint32_t seen = 0; fat_sectors.size() < fat_sector_count; ++seen) {
      // The walk never reads more of these sectors than the file holds, so a looping list ends the
      // check.
      if (seen > sector_count_) return false;
      const auto bytes = ReadSector(difat);
      if (!bytes) return false;
      for (std::uint32_t i = 0; i < per_difat_sector && fat_sectors.size() < fat_sector_count; ++i) {
        fat_sectors.push_back(Read32(&(*bytes)[i * 4]));
      }
      difat = Read32(&(*bytes)[per_difat_sector * 4]);
    }
    for (const auto sector : fat_sectors) {
      const auto bytes = ReadSector(sector);
      if (!bytes) return false;
      // Every table sector adds all of its entries, so fat_ ends with fat_sector_count times
      // sector_size_/4 entries.
      AppendEntries(*bytes, sector_size_ / 4, fat_);
    }
    return true;
  }

  bool ReadMiniFat(std::uint32_t start, std::uint32_t sector_count) {
    // With no small-stream table, mini_fat_ stays empty. Any stream below the cutoff with a
    // nonzero size then fails its chain check.
    if (sector_count == 0 || start == kEndOfChain) return true;
    const auto data = ReadChainData(Chain(fat_, start, sector_count_));
    if (!data) return false;
    // The whole chain is taken as entries, padding included.
    AppendEntries(*data, data->size() / 4, mini_fat_);
    return true;
  }

  static std::uint64_t SectorsFor(std::uint64_t size, std::uint32_t sector_size) {
    // Rounds up. For example, 100 bytes in 64-byte sectors needs 2 sectors.
    return (size + sector_size - 1) / sector_size;
  }

  bool CheckDirectory(const std::vector<std::uint8_t>& directory) {
    // A trailing partial entry is ignored. Run has already ensured at least one whole entry.
    const auto count = directory.size() / kDirectoryEntrySize;
    const auto entry = [&](std::size_t i) { return &directory[i * kDirectoryEntrySize]; };
    const auto size_of = [&](const std::uint8_t* e) {
      const std::uint64_t low = Read32(e + 0x78);
      // Version 3 files keep only the low 32 bits of a size, so the high word is ignored there.
      return major_ == 3 ? low : low | static_cast<std::uint64_t>(Read32(e + 0x7C)) << 32;
    };
    if (entry(0)[0x42] != kRoot) return false;

    // The root entry owns the mini stream, which holds the small streams.
    const auto* root = entry(0);
    const auto mini_stream = Chain(fat_, Read32(root + 0x74), sector_count_);
    // The root's chain in the main table holds the mini stream and must cover the root's size.
    if (!mini_stream || mini_stream->size() < SectorsFor(size_of(root), sector_size_)) return false;
    // Only whole small sectors inside the mini stream may be chained to.
    const std::uint64_t mini_sector_count = size_of(root) / kMiniSectorSize;

    for (std::size_t i = 0; i < count; ++i) {
      const auto* e = entry(i);
      const auto type = e[0x42];
      if (type == kUnused) continue;
      if (type != kStorage && type != kStream && type != kRoot) return false;
      if (type == kRoot && i != 0) return false;
      const auto name_length = Read16(e + 0x40);
      // The name length is in bytes of UTF-16, so it must be even and at most 64.
      if (name_length > 64 || name_length % 2 != 0) return false;
      // The three link fields of an entry must each name an existing entry or be kNoStream.
      for (const std::size_t link : {0x44, 0x48, 0x4C}) {
        const auto id = Read32(e + link);
        if (id != kNoStream && id >= count) return false;
      }
      // Storages and the root are checked only for their type, name and links.
      if (type != kStream) continue;
      const auto size = size_of(e);
      const auto start = Read32(e + 0x74);
      if (size == 0) continue;
      // Streams below the cutoff live in the mini stream and are chained through mini_fat_. Larger
      // streams are chained through fat_.
      if (size < kMiniStreamCutoff) {
        const auto bound = static_cast<std::uint32_t>(std::min<std::uint64_t>(mini_sector_count, kEndOfChain - 1));
        const auto chain = Chain(mini_fat_, start, bound);
        if (!chain || chain->size() < SectorsFor(size, kMiniSectorSize)) return false;
      } else {
        const auto chain = Chain(fat_, start, sector_count_);
        if (!chain || chain->size() < SectorsFor(size, sector_size_)) return false;
      }
    }
    // Links are known to be in range by this point, which the tree walk relies on.
    return TreeIsAcyclic(directory, count);
  }

  // Every entry reached from the root (through child, left and right links) is reached
  // once: a loop would send a reader round for ever.
  static bool TreeIsAcyclic(const std::vector<std::uint8_t>& directory, std::size_t count) {
    std::vector<bool> seen(count, false);
    // A depth-first walk with an explicit stack, starting from the root entry.
    std::vector<std::uint32_t> pending = {0};
    while (!pending.empty()) {
      const auto id = pending.back();
      pending.pop_back();
      if (seen[id]) return false;
      seen[id] = true;
      const auto* e = &directory[id * kDirectoryEntrySize];
      // A link that leads to an unused entry fails before that entry's own, unchecked links are
      // read.
      if (e[0x42] == kUnused) return false;
      for (const std::size_t link : {0x44, 0x48, 0x4C}) {
        const auto next = Read32(e + link);
        if (next != kNoStream) pending.push_back(next);
      }
    }
    return true;
  }

  std::ifstream file_;
  std::uint16_t major_ = 3;
  std::uint32_t sector_size_ = 512;
  std::uint32_t sector_count_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
};

}  // namespace

bool IsSoundCompoundFile(const std::filesystem::path& path) {
  std::error_code error;
  // A missing path or a non-regular file gives false without throwing, because the error code
  // overload is used.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  return Checker(path).Run();
}

}  // namespace pv::platform
