/*
 * Implements the thread ownership of mutexes. TryWait lets the owning thread re-enter by counting
 * levels, or takes a free mutex together with its machine-wide side and records it in a
 * thread_local list. When the thread ends, that list's destructor abandons each mutex the thread
 * still owns. The next taker learns of this once, through WasAbandoned.
 */
#include "platform/kernel32/mutex.h"

#include <unistd.h>

#include <vector>

#include "platform/include/kernel32.h"

namespace pv::platform {
namespace {

// The mutexes a thread took; when the thread ends, those it still owns are abandoned.
class OwnedByThisThread {
 public:
  ~OwnedByThisThread() {
    for (auto& owned : mutexes_) {
      if (auto mutex = owned.lock()) mutex->Abandon(thread_);
    }
  }
  void Add(const std::shared_ptr<MutexObject>& mutex) {
    // Weak pointers let the thread end without keeping mutexes alive; expired ones are dropped on
    // each Add so the list does not grow with mutexes that are gone.
    std::erase_if(mutexes_, [](const auto& owned) { return owned.expired(); });
    mutexes_.push_back(mutex);
  }

 private:
  pid_t thread_ = ::gettid();
  std::vector<std::weak_ptr<MutexObject>> mutexes_;
};

thread_local OwnedByThisThread owned_by_this_thread;

}  // namespace

bool MutexObject::TryWait(bool acquire) {
  std::lock_guard lock(lock_);
  const pid_t thread = ::gettid();
  if (owner_ == thread) {
    if (acquire) ++count_;
    return true;
  }
  if (owner_ != 0) return false;
  // A probe without acquire only asks whether the machine-wide side could be taken and changes no
  // state.
  if (!acquire) return CanTakeMachineWide();
  bool machine_abandoned = false;
  if (!TakeMachineWide(machine_abandoned)) return false;
  owner_ = thread;
  count_ = 1;
  taken_abandoned_ = abandoned_ || machine_abandoned;
  abandoned_ = false;
  owned_by_this_thread.Add(shared_from_this());
  return true;
}

bool MutexObject::WasAbandoned() {
  std::lock_guard lock(lock_);
  const bool abandoned = taken_abandoned_ && owner_ == ::gettid();
  taken_abandoned_ = false;
  return abandoned;
}

bool MutexObject::Release() {
  std::lock_guard lock(lock_);
  if (owner_ != ::gettid() || count_ == 0) return false;
  if (--count_ == 0) {
    owner_ = 0;
    taken_abandoned_ = false;
    GiveUpMachineWide(false);
  }
  return true;
}

void MutexObject::Abandon(pid_t owner_thread) {
  std::lock_guard lock(lock_);
  // A mutex released or taken by another thread meanwhile is left alone.
  if (owner_ != owner_thread) return;
  owner_ = 0;
  count_ = 0;
  abandoned_ = true;
  taken_abandoned_ = false;
  GiveUpMachineWide(true);
}

}  // namespace pv::platform

BOOL ReleaseMutex(HANDLE mutex) {
  const auto object = pv::platform::LookupHandleAs<pv::platform::MutexObject>(mutex);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
