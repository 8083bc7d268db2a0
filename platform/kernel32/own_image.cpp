/*
 * Builds the resource view of the running executable once per process: it maps /proc/self/exe
 * read-only, splits the file into its layout and parses the attached resource archive into a
 * static OwnImage. ExecutableModuleHandle separately finds the main program's load address through
 * dl_iterate_phdr and caches it.
 */
#include "platform/kernel32/own_image.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel32/executable_layout.h"

namespace pv::platform {
namespace {

OwnImage LoadOwnImage() {
  OwnImage image;
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return image;
  struct stat info {};
  void* mapping = MAP_FAILED;
  // An empty file is not mapped, because mmap refuses a zero length. Closing the descriptor
  // afterwards leaves the mapping in place.
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    mapping = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  close(fd);
  if (mapping == MAP_FAILED) return image;
  // The mapping is never unmapped: resource data must outlive every caller.
  const std::span<const std::uint8_t> file(static_cast<const std::uint8_t*>(mapping),
                                           static_cast<std::size_t>(info.st_size));
  const auto layout = SplitExecutable(file);
  // A file without an archive, or with one that fails to parse, leaves has_archive false and the
  // entries empty.
  if (!layout || !layout->archive) return image;
  auto entries = ParseResourceArchive(*layout->archive);
  if (!entries) return image;
  image.has_archive = true;
  image.entries = std::move(*entries);
  return image;
}

int FindMainProgramBase(dl_phdr_info* info, std::size_t, void* data) {
  ElfW(Addr) lowest = ~ElfW(Addr){0};
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& segment = info->dlpi_phdr[i];
    if (segment.p_type == PT_LOAD && segment.p_vaddr < lowest) lowest = segment.p_vaddr;
  }
  *static_cast<ElfW(Addr)*>(data) = info->dlpi_addr + lowest;
  return 1;  // the first object reported is the main program
}

}  // namespace

const OwnImage& OwnExecutableImage() {
  static const OwnImage image = LoadOwnImage();
  return image;
}

HMODULE ExecutableModuleHandle() {
  static const HMODULE handle = [] {
    ElfW(Addr) base = 0;
    dl_iterate_phdr(FindMainProgramBase, &base);
    return reinterpret_cast<HMODULE>(base);
  }();
  return handle;
}

}  // namespace pv::platform
