/*
 * Shares named mutexes between processes on one machine root through lock files in kernel/mutexes.
 * Each name has a .name file and an .owner file. Every open holds a shared flock on .name, so an
 * exclusive try tells whether anyone else has the name open. The exclusive flock on .owner is the
 * machine-wide ownership, and its text is the owner's pid. A .guard file serialises opening, and
 * within one process CreateMutexW shares one object per root and name.
 */
#include "platform/kernel32/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <system_error>
#include <utility>

#include "platform/include/kernel32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

// Longer escaped names are cut to this length and given a hash suffix, so a file name stays
// bounded whatever the mutex name's length.
constexpr std::size_t kMaxReadableLength = 150;

// Closes a descriptor when it goes out of scope, unless released.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

int OpenLockFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
  return fd;
}

void Lock(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "flock");
  }
}

void WriteOwner(int fd, const std::string& text) {
  if (::ftruncate(fd, 0) != 0) return;
  if (!text.empty()) (void)::pwrite(fd, text.data(), text.size(), 0);
}

// The mutexes this process has open, so that a second CreateMutexW of a name it already
// holds gets the same mutex.
struct OpenMutexes {
  std::mutex mutex;
  std::map<std::pair<std::filesystem::path, std::u16string>, std::weak_ptr<NamedMutexObject>> objects;
};

OpenMutexes& GetOpenMutexes() {
  static OpenMutexes open;
  return open;
}

}  // namespace

// Example: "Global\App" keeps its letters and escapes the backslash byte 0x5C, giving
// "Global%5CApp"; non-ASCII characters are escaped byte by byte from UTF-8.
std::string MutexFileName(std::u16string_view name) {
  std::string readable;
  for (const unsigned char c : ToUtf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == ' ' || c == '.') {
      readable += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      readable += escaped;
    }
  }
  // A name that escapes to 200 characters becomes its first 150 plus "~" and 16 hex digits, 167 in
  // all; the hash covers the whole name, so names sharing those 150 characters get different
  // suffixes unless their hashes collide.
  if (readable.size() <= kMaxReadableLength) return readable;
  std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a over the UTF-16 units
  for (const char16_t unit : name) {
    hash = (hash ^ static_cast<std::uint64_t>(unit)) * 0x100000001B3ull;
  }
  char suffix[20];
  std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(hash));
  return readable.substr(0, kMaxReadableLength) + suffix;
}

std::shared_ptr<NamedMutexObject> NamedMutexObject::Open(const std::filesystem::path& root,
                                                         std::u16string_view name, bool& created) {
  const auto folder = root / "kernel" / "mutexes";
  std::filesystem::create_directories(folder);
  const std::string file = MutexFileName(name);

  // Creating and opening are serialised machine-wide, so that "nobody holds the name"
  // and "we hold it now" happen as one step.
  FileDescriptor guard(OpenLockFile(folder / ".guard"));
  Lock(guard.Get(), LOCK_EX);
  FileDescriptor name_fd(OpenLockFile(folder / (file + ".name")));
  FileDescriptor owner_fd(OpenLockFile(folder / (file + ".owner")));
  // The exclusive try succeeds only when no other open file holds the shared lock on .name, that
  // is when nobody has the name open, which makes this opener its creator.
  created = ::flock(name_fd.Get(), LOCK_EX | LOCK_NB) == 0;
  if (created) WriteOwner(owner_fd.Get(), "");  // a new mutex has no past owner
  // The shared lock lasts until the object closes name_fd_, while the guard lock ends when guard
  // closes on return.
  Lock(name_fd.Get(), LOCK_SH);
  return std::shared_ptr<NamedMutexObject>(new NamedMutexObject(name_fd.Release(), owner_fd.Release()));
}

NamedMutexObject::~NamedMutexObject() {
  ::close(owner_fd_);
  ::close(name_fd_);
}

bool NamedMutexObject::TakeMachineWide(bool& abandoned) {
  // The kernel drops this lock when the holding process dies, leaving that process's pid text
  // behind.
  if (::flock(owner_fd_, LOCK_EX | LOCK_NB) != 0) return false;
  char previous[32] = {};
  // Text left in the file means the last owner never cleared it by a normal release, so this take
  // is reported as abandoned.
  abandoned = ::pread(owner_fd_, previous, sizeof previous - 1, 0) > 0;
  WriteOwner(owner_fd_, std::to_string(::getpid()) + "\n");
  return true;
}

bool NamedMutexObject::CanTakeMachineWide() {
  // Dropping the lock at once leaves nothing held after a wait that only asks.
  if (::flock(owner_fd_, LOCK_EX | LOCK_NB) != 0) return false;
  ::flock(owner_fd_, LOCK_UN);
  return true;
}

void NamedMutexObject::GiveUpMachineWide(bool abandoned) {
  // An abandoned mutex keeps its owner's name, which tells the next owner.
  if (!abandoned) WriteOwner(owner_fd_, "");
  ::flock(owner_fd_, LOCK_UN);
}

}  // namespace pv::platform

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name) {
  using namespace pv::platform;
  if (name == nullptr || *name == u'\0') {
    auto mutex = std::make_shared<MutexObject>();
    if (initial_owner) mutex->TryWait(true);
    SetLastError(ERROR_SUCCESS);
    return AddHandle(mutex);
  }

  std::filesystem::path root;
  try {
    root = MachineRoot();
  } catch (const MachineRootError&) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  auto& open = GetOpenMutexes();
  // The map lock is held through Open, so two threads of this process cannot each open a separate
  // object for one name.
  std::lock_guard lock(open.mutex);
  const auto key = std::make_pair(root, std::u16string(name));
  if (const auto it = open.objects.find(key); it != open.objects.end()) {
    if (auto existing = it->second.lock()) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return AddHandle(existing);
    }
  }
  bool created = false;
  std::shared_ptr<NamedMutexObject> mutex;
  try {
    mutex = NamedMutexObject::Open(root, name, created);
  } catch (const std::exception&) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Entries whose objects have lost every handle are pruned here, before the new one is stored.
  std::erase_if(open.objects, [](const auto& entry) { return entry.second.expired(); });
  open.objects[key] = mutex;
  // Only the creator of a mutex may take it at once; an existing one ignores the request.
  if (created && initial_owner) mutex->TryWait(true);
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return AddHandle(mutex);
}
