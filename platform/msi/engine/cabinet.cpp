/*
 * Extracts a cabinet with libgcab, reading it either from a read-only mapping of a stretch of a
 * file (a non-zero size) or from the whole file through a GIO stream. BeforeFile asks the caller's
 * next_file callback for each entry's target name. A nullopt answer stops the extraction through a
 * GCancellable shared with gcab, and ExtractCabinet then treats that stop as success. The mapping
 * is declared before the memory stream that borrows its bytes, so it is unmapped only after the
 * stream is released.
 */
#include "platform/msi/engine/cabinet.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>

#include <gio/gio.h>
#include <libgcab.h>

namespace pv::platform::msi_engine {
namespace {

// Carries the caller's callback and the shared cancellable into the C callback through user_data;
// the callback is held by pointer and lives on ExtractCabinet's stack.
struct Extraction {
  const std::function<std::optional<std::string>(const std::string&)>* next_file;
  GCancellable* cancellable;
};

gboolean BeforeFile(GCabFile* file, gpointer user_data) {
  auto* extraction = static_cast<Extraction*>(user_data);
  // Once a stop has been asked for, every later entry is refused without calling next_file again.
  if (g_cancellable_is_cancelled(extraction->cancellable)) return FALSE;
  const auto target = (*extraction->next_file)(gcab_file_get_name(file));
  if (!target) {
    // Cancelling, not just refusing, lets ExtractCabinet tell a requested stop apart from a
    // failure and skip the throw.
    g_cancellable_cancel(extraction->cancellable);
    return FALSE;
  }
  // An empty answer skips only this entry; extraction goes on with the next one.
  if (target->empty()) return FALSE;
  gcab_file_set_extract_name(file, target->c_str());
  return TRUE;
}

// A read-only mapping of a stretch of a file.
class Mapping {
 public:
  Mapping(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t size) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // mmap needs a page-aligned offset, so the mapping starts at the page boundary below and
    // data() skips the lead; with offset 10000 and 4096-byte pages, lead_ is 1808, the map starts
    // at 8192 and spans size + 1808 bytes.
    lead_ = offset % page;
    length_ = size + lead_;
    void* base = mmap(nullptr, length_, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(offset - lead_));
    close(fd);
    // On a failed open or mmap, base_ stays null and data() answers nullptr, which ExtractCabinet
    // reads as having no stream.
    if (base != MAP_FAILED) base_ = static_cast<char*>(base);
  }
  ~Mapping() {
    if (base_) munmap(base_, length_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  const char* data() const { return base_ ? base_ + lead_ : nullptr; }

 private:
  char* base_ = nullptr;
  std::uint64_t lead_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

void ExtractCabinet(const CabinetSource& cabinet_source, const std::filesystem::path& folder,
                    const std::function<std::optional<std::string>(const std::string& name)>& next_file) {
  // A stretch of a file is read through a mapping: no copy, and no fresh memory to fill.
  std::optional<Mapping> mapping;
  GInputStream* stream = nullptr;
  GError* error = nullptr;
  if (cabinet_source.size > 0) {
    mapping.emplace(cabinet_source.file, cabinet_source.offset, cabinet_source.size);
    if (mapping->data()) {
      // The null destroy function leaves the bytes owned by the mapping, which must outlive the
      // stream.
      stream = g_memory_input_stream_new_from_data(mapping->data(), static_cast<gssize>(cabinet_source.size), nullptr);
    }
  } else {
    GFile* source = g_file_new_for_path(cabinet_source.file.c_str());
    stream = G_INPUT_STREAM(g_file_read(source, nullptr, &error));
    g_object_unref(source);
  }
  GCabCabinet* cabinet = gcab_cabinet_new();
  GFile* target = g_file_new_for_path(folder.c_str());
  GCancellable* cancellable = g_cancellable_new();
  Extraction extraction{&next_file, cancellable};
  // A null stream fails here with error unset, so the thrown message becomes "unknown error".
  bool ok = stream && gcab_cabinet_load(cabinet, stream, nullptr, &error);
  if (ok) ok = gcab_cabinet_extract(cabinet, target, BeforeFile, nullptr, &extraction, cancellable, &error);
  const bool cancelled = g_cancellable_is_cancelled(cancellable);
  // The message and the out-of-space test are taken before g_clear_error frees the error.
  const std::string message = error ? error->message : "unknown error";
  const bool out_of_space = error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NO_SPACE;
  g_clear_error(&error);
  g_object_unref(cancellable);
  g_object_unref(target);
  g_object_unref(cabinet);
  if (stream) g_object_unref(stream);
  // A failure after a requested stop is not reported, so a stopped extraction ends without an
  // exception even when gcab returns false.
  if (!ok && !cancelled) throw CabinetError("cannot extract the cabinet: " + message, out_of_space);
}

}  // namespace pv::platform::msi_engine
