// Rewriting the resources of an executable file into which the caller copied the program
// (the copy builder): the image and every resource not replaced stay as they are; the
// file is written only on commit, and then without a signature, as a changed Windows
// executable no longer matches its signature either.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <list>
#include <mutex>

#include "platform/include/kernel32.h"
#include "platform/kernel32/executable_layout.h"
#include "platform/kernel32/handles.h"
#include "platform/kernel32/resource_archive.h"
#include "platform/kernel32/resource_file.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

class ResourceUpdate : public KernelObject {
 public:
  std::mutex mutex;
  std::filesystem::path path;
  std::vector<std::uint8_t> original;  // the file as it was; entries point into it or into `added`
  std::size_t image_size = 0;
  std::vector<ResourceEntry> entries;
  std::list<std::vector<std::uint8_t>> added;
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL Update(HANDLE handle, const ResourceKey& type, const ResourceKey& name, WORD language, const void* data,
            DWORD size) {
  const auto update = LookupHandleAs<ResourceUpdate>(handle);
  if (!update) return Fail(ERROR_INVALID_HANDLE);
  if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(update->mutex);
  auto& entries = update->entries;
  auto same = [&](const ResourceEntry& entry) {
    return entry.language == language && entry.type.Matches(type) && entry.name.Matches(name);
  };
  auto it = std::find_if(entries.begin(), entries.end(), same);
  // No data removes the resource, as on Windows.
  if (data == nullptr) {
    if (it != entries.end()) entries.erase(it);
    return TRUE;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  auto& copy = update->added.emplace_back(bytes, bytes + size);
  if (it != entries.end()) {
    it->data = copy;  // the entry keeps the spelling of its type and name
    return TRUE;
  }
  ResourceEntry entry{type, name, language, copy};
  // New texts are stored upper-case, as the resource compiler stores them.
  if (!entry.type.is_number) entry.type.text = Upcase(entry.type.text);
  if (!entry.name.is_number) entry.name.text = Upcase(entry.name.text);
  entries.push_back(std::move(entry));
  return TRUE;
}

// Writes the new file beside the old one and moves it into place, so that a failure
// leaves the old file whole.
DWORD Commit(ResourceUpdate& update) {
  std::vector<std::uint8_t> out(update.original.begin(), update.original.begin() + update.image_size);
  AppendBlock(out, SerializeResourceArchive(update.entries), kResourceArchiveMagic);

  struct stat info {};
  if (stat(update.path.c_str(), &info) != 0) return FileErrorFromErrno(errno);
  const std::filesystem::path temporary = update.path.string() + ".pv-update";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
  if (fd < 0) return FileErrorFromErrno(errno);
  std::size_t written = 0;
  int error = 0;
  while (written < out.size()) {
    const ssize_t n = write(fd, out.data() + written, out.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (error == 0 && fchmod(fd, info.st_mode & 07777) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), update.path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return FileErrorFromErrno(error);
  }
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace pv::platform

using namespace pv::platform;

HANDLE BeginUpdateResourceW(LPCWSTR file_name, BOOL delete_existing_resources) {
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ExecutableFile file = ReadExecutableFile(file_name);
  if (file.error != 0) {
    SetLastError(file.error);
    return nullptr;
  }
  if (access(file.path.c_str(), W_OK) != 0) {
    SetLastError(FileErrorFromErrno(errno));
    return nullptr;
  }
  auto update = std::make_shared<ResourceUpdate>();
  update->path = file.path;
  update->original = std::move(file.bytes);
  const auto layout = SplitExecutable(update->original);
  if (!layout || !LooksLikeElf(layout->image)) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  update->image_size = layout->image.size();
  if (layout->archive) {
    auto entries = ParseResourceArchive(*layout->archive);
    if (!entries) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    if (!delete_existing_resources) update->entries = std::move(*entries);
  }
  return AddHandle(std::move(update));
}

BOOL UpdateResourceW(HANDLE update, LPCWSTR type, LPCWSTR name, WORD language, LPVOID data, DWORD size) {
  if (type == nullptr || name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  return Update(update, ResourceKey::FromArgument(type), ResourceKey::FromArgument(name), language, data, size);
}

BOOL UpdateResourceA(HANDLE update, LPCSTR type, LPCSTR name, WORD language, LPVOID data, DWORD size) {
  if (type == nullptr || name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  return Update(update, ResourceKey::FromArgument(type), ResourceKey::FromArgument(name), language, data, size);
}

BOOL EndUpdateResourceW(HANDLE handle, BOOL discard) {
  const auto update = LookupHandleAs<ResourceUpdate>(handle);
  if (!update) return Fail(ERROR_INVALID_HANDLE);
  RemoveHandle(handle);
  if (discard) return TRUE;
  std::lock_guard lock(update->mutex);
  const DWORD error = Commit(*update);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}
