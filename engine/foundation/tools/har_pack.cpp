// har-pack: writes the engine's resource archives and reads them back.
//
//   har-pack pack <folder> <archive> [--store]   every file below the folder, named by its
//                                                relative path with "/" (compressed unless
//                                                --store or compression does not help)
//   har-pack list <archive>                      one line per item: name, stored and full size
//   har-pack extract <archive> <folder>          every item written below the folder
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/foundation/archive_writer.h"
#include "engine/foundation/resource_archive.h"

namespace fs = std::filesystem;

namespace {

// The usage error returns 2, which keeps it apart from the exit status 1 used for failed reads or
// writes.
int usage() {
  std::fprintf(stderr,
               "usage: har-pack pack <folder> <archive> [--store]\n"
               "       har-pack list <archive>\n"
               "       har-pack extract <archive> <folder>\n");
  return 2;
}

bool read_file(const fs::path& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reads the whole file through stream iterators. Only bad() is checked, so reaching the end of
  // the file does not count as a failure.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const fs::path& path, const unsigned char* data, size_t size) {
  // Truncates any existing file, so the result holds only the new bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  return bool(out);
}

int pack(const fs::path& folder, const fs::path& archive, bool compress) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "har-pack: %s is not a folder\n", folder.c_str());
    return 1;
  }
  std::vector<fs::path> files;
  // The walk stops at the first error. ec then still holds that error, so the check below reports
  // it.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) {
    std::fprintf(stderr, "har-pack: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  // Sorting the paths makes the order of items in the archive the same on every run for the same
  // folder contents.
  std::sort(files.begin(), files.end());
  tool::archive_writer writer;
  std::string error;
  for (const fs::path& file : files) {
    std::vector<unsigned char> bytes;
    if (!read_file(file, bytes)) {
      std::fprintf(stderr, "har-pack: cannot read %s\n", file.c_str());
      return 1;
    }
    // Item names are relative to the folder and use "/" on every platform. For example, folder
    // "res" and file "res/ui/a.png" give the name "ui/a.png".
    std::string name = fs::relative(file, folder).generic_string();
    if (!writer.add(tool::from_utf8(tool::chars(name.data(), name.size())), bytes, compress, error)) {
      std::fprintf(stderr, "har-pack: %s\n", error.c_str());
      return 1;
    }
  }
  std::vector<unsigned char> block;
  // The whole archive is built in memory first. The output file is written only when every add and
  // the build succeeded.
  if (!writer.build(block, error)) {
    std::fprintf(stderr, "har-pack: %s\n", error.c_str());
    return 1;
  }
  if (!write_file(archive, block.data(), block.size())) {
    std::fprintf(stderr, "har-pack: cannot write %s\n", archive.c_str());
    return 1;
  }
  return 0;
}

// Opens an archive, or says why it cannot be read.
bool open_archive(const fs::path& path, std::vector<unsigned char>& block) {
  if (!read_file(path, block)) {
    std::fprintf(stderr, "har-pack: cannot read %s\n", path.c_str());
    return false;
  }
  // A probe reader checks the archive's status before anything is enumerated. An unreadable
  // archive therefore yields one message and no per-item errors.
  tool::resource_archive probe(block.data(), block.size());
  if (probe.status() != tool::archive_status::ok) {
    std::fprintf(stderr, "har-pack: %s: %s\n", path.c_str(), tool::archive_status_text(probe.status()));
    return false;
  }
  return true;
}

// A null target means list. A non-null target means extract below that folder.
int list_or_extract(const fs::path& archive, const fs::path* target) {
  std::vector<unsigned char> block;
  if (!open_archive(archive, block)) return 1;
  tool::resource_archive reader(block.data(), block.size());
  int failures = 0;
  reader.enumerate([&](const tool::ustring& name, int number) {
    tool::string utf8 = tool::to_utf8(name);
    tool::slice<unsigned char> bytes = reader.get(name.to_slice());
    // The enumeration number starts at 1, while item_at counts from 0.
    const auto& item = reader.item_at(number - 1);
    // If get returns no bytes but the item records a non-zero size, the item counts as corrupt. A
    // truly empty item is still listed or written.
    if (bytes.empty() && (item.original_size || item.size)) {
      std::fprintf(stderr, "har-pack: %s: corrupt item data\n", utf8.c_str());
      ++failures;
      return;
    }
    if (!target) {
      // Prints the item's recorded size first, then the length of the bytes get returned.
      std::printf("%s\t%u\t%zu\n", utf8.c_str(), item.size, bytes.length);
      return;
    }
    fs::path out = *target / fs::path(std::string(utf8.c_str(), utf8.size()));
    std::error_code ec;
    // Errors from creating the folders are ignored here, because the write just below reports the
    // failure.
    fs::create_directories(out.parent_path(), ec);
    if (!write_file(out, bytes.start, bytes.length)) {
      std::fprintf(stderr, "har-pack: cannot write %s\n", out.c_str());
      ++failures;
    }
  });
  // Every item is tried even after a failure, and any failure makes the exit status 1.
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  // Two arguments after "pack" mean compress, and "--store" as a third argument turns compression
  // off.
  if (command == "pack" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--store")))
    return pack(argv[2], argv[3], argc == 4);
  if (command == "list" && argc == 3) return list_or_extract(argv[2], nullptr);
  if (command == "extract" && argc == 4) {
    fs::path target = argv[3];
    return list_or_extract(argv[2], &target);
  }
  return usage();
}
