/*
 * Reads the structure of a compound file (the package) straight from a descriptor with pread: the
 * header, the sector table gathered from the header and its extension chain, the directory and the
 * mini-sector table. A stream is then found by its encoded name in the directory. Large streams
 * are copied sector run by sector run with copy_file_range, small ones are assembled from the mini
 * stream, and Contiguous reports where a stream lies when its sectors are consecutive. Each entry
 * point opens the file, builds a CompoundFile and runs one query, so no state outlives a call.
 */
#include "platform/msi/engine/compound_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pv::platform::msi_engine {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint8_t kStreamEntry = 2;

std::uint32_t Read32(const std::string& data, std::size_t at) {
  // Reading past the data answers the end-of-chain marker, so a truncated block ends a chain
  // instead of being read beyond.
  if (at + 4 > data.size()) return kEndOfChain;
  std::uint32_t value = 0;
  std::memcpy(&value, data.data() + at, 4);
  return value;
}

// Maps the 64 packable characters to 0–63 (digits 0–9, upper case 10–35, lower case 36–61, '.' 62,
// '_' 63), so each fits six bits; -1 marks a character that is stored unpacked.
int CharsetIndex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  if (c >= u'a' && c <= u'z') return c - u'a' + 36;
  if (c == u'.') return 62;
  if (c == u'_') return 63;
  return -1;
}

// Owns a descriptor and closes it on scope exit; a negative value is a failed open and is left
// alone.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The structure of a compound file, read sector by sector; stream contents are copied
// file to file by the kernel, never through this process's memory (touching tens of
// megabytes of fresh memory costs more than the whole extraction).
class CompoundFile {
 public:
  explicit CompoundFile(int fd) : fd_(fd) {
    header_ = ReadAt(0, 512);
    // A header shorter than 512 bytes leaves every table empty, so each chain is empty and every
    // lookup fails.
    if (header_.size() < 512) return;
    const auto shift = static_cast<unsigned char>(header_[0x1E]);
    // Only a shift of 12 selects 4096-byte sectors; any other value is treated as 512.
    sector_size_ = shift == 12 ? 4096 : 512;
    const std::uint32_t fat_sectors = Read32(header_, 0x2C);
    std::vector<std::uint32_t> sectors;
    // The header holds up to 109 table-sector numbers; any more come from the extension chain read
    // next.
    for (std::uint32_t i = 0; i < 109 && sectors.size() < fat_sectors; ++i) sectors.push_back(Read32(header_, 0x4C + 4 * i));
    // Each extension sector lists sector_size/4 - 1 numbers, and its last slot points to the next
    // one: 127 numbers for 512-byte sectors.
    const std::uint32_t per_difat = sector_size_ / 4 - 1;
    // guard caps the walk at fat_sectors steps, so a looping extension chain cannot spin forever.
    for (std::uint32_t difat = Read32(header_, 0x44), guard = 0; sectors.size() < fat_sectors && guard < fat_sectors;
         ++guard) {
      const auto block = ReadAt(Offset(difat), sector_size_);
      for (std::uint32_t i = 0; i < per_difat && sectors.size() < fat_sectors; ++i) sectors.push_back(Read32(block, 4 * i));
      difat = Read32(block, 4 * per_difat);
    }
    // The table's sectors mostly follow each other: read them in runs.
    for (std::size_t i = 0; i < sectors.size();) {
      // Sectors 5, 6, 7 and 20 give one read of three sectors and one read of a single sector.
      std::size_t run = 1;
      while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run) ++run;
      const auto block = ReadAt(Offset(sectors[i]), run * sector_size_);
      for (std::uint32_t at = 0; at + 4 <= block.size(); at += 4) fat_.push_back(Read32(block, at));
      i += run;
    }
    directory_ = ReadChain(Chain(fat_, Read32(header_, 0x30)));
    const auto mini_fat = ReadChain(Chain(fat_, Read32(header_, 0x3C)));
    for (std::size_t i = 0; i + 4 <= mini_fat.size(); i += 4) mini_fat_.push_back(Read32(mini_fat, i));
  }

  bool CopyStream(std::u16string_view name, int target) const {
    const auto entry = Find(name);
    if (!entry) return false;
    const std::uint64_t size = Read32(directory_, *entry + 0x78);
    const std::uint32_t start = Read32(directory_, *entry + 0x74);
    // Streams under 4096 bytes live in the mini stream; only the low 32 bits of the size are read.
    if (size < kMiniStreamCutoff) return CopyMiniStream(start, size, target);
    return CopyRuns(Chain(fat_, start), size, target);
  }

  std::optional<StreamRange> Contiguous(std::u16string_view name) const {
    const auto entry = Find(name);
    if (!entry) return std::nullopt;
    const std::uint64_t size = Read32(directory_, *entry + 0x78);
    if (size < kMiniStreamCutoff) return std::nullopt;
    const auto chain = Chain(fat_, Read32(directory_, *entry + 0x74));
    // A chain too short to hold the size, or with any gap between its sectors, gives no range.
    if (chain.empty() || std::uint64_t{chain.size()} * sector_size_ < size) return std::nullopt;
    for (std::size_t i = 1; i < chain.size(); ++i) {
      if (chain[i] != chain[0] + i) return std::nullopt;
    }
    return StreamRange{Offset(chain[0]), size};
  }

 private:
  // Sector n begins after the header-sized first sector: with 512-byte sectors, sector 3 begins at
  // byte 2048.
  std::uint64_t Offset(std::uint32_t sector) const { return (std::uint64_t{sector} + 1) * sector_size_; }

  // The directory entry of a stream, by its encoded name.
  std::optional<std::size_t> Find(std::u16string_view name) const {
    for (std::size_t at = 0; at + kEntrySize <= directory_.size(); at += kEntrySize) {
      // Only stream entries are considered; storage and root entries are skipped.
      if (static_cast<std::uint8_t>(directory_[at + 0x42]) != kStreamEntry) continue;
      const std::size_t name_bytes = static_cast<std::uint8_t>(directory_[at + 0x40]) |
                                     static_cast<std::uint8_t>(directory_[at + 0x41]) << 8;
      // The stored length counts UTF-16 bytes plus a terminating null, so a five-character name is
      // stored as 12; other lengths cannot match.
      if (name_bytes < 2 || name_bytes > 64 || (name_bytes - 2) / 2 != name.size()) continue;
      // The name is compared byte for byte with the stored UTF-16 text.
      if (std::memcmp(directory_.data() + at, name.data(), name.size() * 2) == 0) return at;
    }
    return std::nullopt;
  }

  std::string ReadAt(std::uint64_t offset, std::size_t size) const {
    std::string bytes(size, '\0');
    const ssize_t got = pread(fd_, bytes.data(), size, static_cast<off_t>(offset));
    // A short read yields a shorter string and a failed read an empty one; callers see the
    // shortfall as missing data.
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }

  // A chain's sectors; one that leaves its table or loops ends there.
  static std::vector<std::uint32_t> Chain(const std::vector<std::uint32_t>& table, std::uint32_t start) {
    std::vector<std::uint32_t> chain;
    // The walk stops at any number outside the table, which includes the end-of-chain marker; the
    // size check stops a loop after at most one pass over the table.
    for (std::uint32_t sector = start; sector < table.size() && chain.size() <= table.size(); sector = table[sector]) {
      chain.push_back(sector);
    }
    return chain;
  }

  std::string ReadChain(const std::vector<std::uint32_t>& chain) const {
    std::string bytes;
    for (const auto sector : chain) bytes += ReadAt(Offset(sector), sector_size_);
    return bytes;
  }

  // Copies the stream's sectors, as runs of neighbouring sectors, into `target`.
  bool CopyRuns(const std::vector<std::uint32_t>& chain, std::uint64_t size, int target) const {
    std::uint64_t left = size;
    for (std::size_t i = 0; i < chain.size() && left > 0;) {
      std::size_t run = 1;
      while (i + run < chain.size() && chain[i + run] == chain[i] + run) ++run;
      // The last run is clipped to the bytes still owed: 5000 bytes over ten consecutive 512-byte
      // sectors is a single 5000-byte copy.
      std::uint64_t length = std::min<std::uint64_t>(run * std::uint64_t{sector_size_}, left);
      loff_t from = static_cast<loff_t>(Offset(chain[i]));
      while (length > 0) {
        const ssize_t copied = copy_file_range(fd_, &from, target, nullptr, length, 0);
        // copy_file_range may copy less than asked, so the loop repeats, and a zero or failed copy
        // ends with false.
        if (copied <= 0) return false;
        length -= static_cast<std::uint64_t>(copied);
        left -= static_cast<std::uint64_t>(copied);
      }
      i += run;
    }
    // A chain that runs out before the size is covered reports false.
    return left == 0;
  }

  // A small stream lives in the mini stream, which is the root entry's stream.
  bool CopyMiniStream(std::uint32_t start, std::uint64_t size, int target) const {
    if (directory_.size() < kEntrySize) return false;
    // The root entry is the directory's first; its start sector begins the mini stream in the big
    // table.
    const std::string mini_stream = ReadChain(Chain(fat_, Read32(directory_, 0x74)));
    std::string bytes;
    for (const auto sector : Chain(mini_fat_, start)) {
      // Mini sector n lies at n * 64 within the mini stream; a sector beyond its end ends the
      // gathering.
      const std::size_t at = std::size_t{sector} * kMiniSectorSize;
      if (at + kMiniSectorSize > mini_stream.size()) break;
      bytes.append(mini_stream, at, kMiniSectorSize);
    }
    if (bytes.size() < size) return false;
    // Only size bytes are written, dropping the padding of the last mini sector.
    return write(target, bytes.data(), size) == static_cast<ssize_t>(size);
  }

  int fd_;
  std::string header_;
  std::uint32_t sector_size_ = 512;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::string directory_;
};

}  // namespace

std::u16string EncodedStreamName(std::u16string_view name) {
  std::u16string encoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const int first = CharsetIndex(name[i]);
    if (first < 0) {
      encoded.push_back(name[i]);
      continue;
    }
    const int second = i + 1 < name.size() ? CharsetIndex(name[i + 1]) : -1;
    if (second >= 0) {
      // "AB" packs 10 and 11 into 0x3800 + 10 + 704 = 0x3ACA.
      encoded.push_back(static_cast<char16_t>(0x3800 + first + (second << 6)));
      ++i;
    } else {
      // A lone packable character, such as the last one of an odd run, gets 0x4800 + index: a
      // final "A" becomes 0x480A.
      encoded.push_back(static_cast<char16_t>(0x4800 + first));
    }
  }
  return encoded;
}

std::optional<StreamRange> ContiguousCompoundStream(const std::filesystem::path& file, std::u16string_view encoded_name) {
  Fd source(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return std::nullopt;
  return CompoundFile(source.get()).Contiguous(encoded_name);
}

bool CopyCompoundStream(const std::filesystem::path& file, std::u16string_view encoded_name,
                        const std::filesystem::path& target) {
  Fd source(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return false;
  // The target is created or truncated with mode 0600; a false result after this point can leave
  // it created and partly written.
  Fd out(open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (out.get() < 0) return false;
  return CompoundFile(source.get()).CopyStream(encoded_name, out.get());
}

}  // namespace pv::platform::msi_engine
