#pragma once

// Named mutexes shared by all processes of a machine root, as lock files under
// <root>/kernel/mutexes (flock). Every handle's object holds a shared lock on the
// name's file, so the name exists exactly while some process holds it, and the kernel
// frees it when the holder dies. Ownership is an exclusive lock on a second file that
// names the owning process; a name that still names an owner when the next one takes
// it was abandoned.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/kernel32/mutex.h"

namespace pv::platform {

class NamedMutexObject : public MutexObject {
 public:
  // Opens the name, creating it when no process holds it (`created`). Throws
  // std::system_error when the lock files cannot be used.
  static std::shared_ptr<NamedMutexObject> Open(const std::filesystem::path& root, std::u16string_view name,
                                                bool& created);
  ~NamedMutexObject() override;

 protected:
  bool TakeMachineWide(bool& abandoned) override;
  bool CanTakeMachineWide() override;
  void GiveUpMachineWide(bool abandoned) override;

 private:
  NamedMutexObject(int name_fd, int owner_fd) : name_fd_(name_fd), owner_fd_(owner_fd) {}

  int name_fd_;
  int owner_fd_;
};

// The file name a mutex name is kept under: readable where it can be, case kept (names
// are case-sensitive), bounded in length.
std::string MutexFileName(std::u16string_view name);

}  // namespace pv::platform
