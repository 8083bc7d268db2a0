#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/include/kernel32.h"
#include "platform/kernel32/file_paths.h"
#include "platform/kernel32/handles.h"
#include "platform/kernel32/open_files.h"
#include "platform/machine/text.h"

// CreateFileW: an open file is a kernel object that holds a Linux descriptor and its
// entry in the machine's open-file table until the last handle to it is closed.

namespace pv::platform {
namespace {

class OpenFile : public KernelObject {
 public:
  OpenFile(int descriptor, FileUse use) : descriptor_(descriptor), use_(std::move(use)) {}
  ~OpenFile() override {
    ::close(descriptor_);
    try {
      ReleaseFileUse(use_);
    } catch (const std::exception&) {
      // The process ends its use of the file either way; the entry drops with the process.
    }
  }

 private:
  int descriptor_;
  FileUse use_;
};

constexpr DWORD kAcceptedFlags = FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE;

int OpenMode(DWORD access) {
  const bool reads = access & (GENERIC_READ | 0x10000000);
  const bool writes = access & (GENERIC_WRITE | 0x10000000);
  return reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
}

// Program images are written with their execute bit, so that the machine can run them.
mode_t NewFileMode(const std::u16string& windows_path) {
  const auto upper = Upcase(windows_path);
  return upper.ends_with(u".EXE") ? 0777 : 0666;
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace pv::platform

HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation_disposition, DWORD flags_and_attributes, HANDLE template_file) {
  using namespace pv::platform;
  (void)security;  // the machine keeps no access-control lists
  return GuardFileCall<HANDLE>(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    if (creation_disposition < CREATE_NEW || creation_disposition > TRUNCATE_EXISTING || template_file != nullptr) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    if (flags_and_attributes & ~kAcceptedFlags) return Fail(ERROR_NOT_SUPPORTED);
    if (creation_disposition == TRUNCATE_EXISTING && !(desired_access & GENERIC_WRITE)) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    const auto resolved = ResolveFilePath(file_name);
    if (resolved.error != ERROR_SUCCESS) return Fail(resolved.error);
    const auto& path = resolved.linux_path;

    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return Fail(ErrorFromErrno(errno, path));
    if (exists) {
      if (creation_disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
      if (S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
      if ((desired_access & GENERIC_WRITE) && !(info.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
    } else if (creation_disposition == OPEN_EXISTING || creation_disposition == TRUNCATE_EXISTING) {
      return Fail(MissingPathError(path));
    }

    int descriptor = -1;
    FileUse use;
    if (exists) {
      // Sharing is checked before the file is touched, so a refused open truncates nothing.
      const auto file = IdentifyFile(path);
      if (!file) return Fail(MissingPathError(path));
      use = AcquireFileUse(*file, desired_access, share_mode);
      if (use.error != ERROR_SUCCESS) return Fail(use.error);
      const bool truncate = creation_disposition == CREATE_ALWAYS || creation_disposition == TRUNCATE_EXISTING;
      descriptor = ::open(path.c_str(), OpenMode(desired_access) | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    } else {
      descriptor = ::open(path.c_str(), OpenMode(desired_access) | O_CLOEXEC | O_CREAT | O_EXCL,
                          NewFileMode(resolved.windows_path));
      if (descriptor >= 0) {
        struct stat created {};
        ::fstat(descriptor, &created);
        use = AcquireFileUse(FileId{created.st_dev, created.st_ino}, desired_access, share_mode);
      }
    }
    if (descriptor < 0) {
      const int error_number = errno;
      ReleaseFileUse(use);
      return Fail(error_number == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error_number, path));
    }
    const bool existed = exists && (creation_disposition == CREATE_ALWAYS || creation_disposition == OPEN_ALWAYS);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return AddHandle(std::make_shared<OpenFile>(descriptor, std::move(use)));
  });
}
