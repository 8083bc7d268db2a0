#pragma once

// Mutexes: owned by one thread at a time, recursively; a wait takes them; an owner
// thread that ends while holding one leaves it abandoned (the next wait returns
// WAIT_ABANDONED and takes it).

#include <sys/types.h>

#include <memory>
#include <mutex>

#include "platform/kernel32/handles.h"

namespace pv::platform {

class MutexObject : public KernelObject, public std::enable_shared_from_this<MutexObject> {
 public:
  bool IsWaitable() const override { return true; }
  bool TryWait(bool acquire) override;
  bool WasAbandoned() override;

  // Gives up one level of the calling thread's ownership; false when it does not own it.
  bool Release();

  // The owner thread ended: the mutex is free and abandoned.
  void Abandon(pid_t owner_thread);

 protected:
  // A named mutex is owned machine-wide as well: these take, probe and give up that
  // ownership. `abandoned` tells that its last owner process died holding it.
  virtual bool TakeMachineWide(bool& abandoned) {
    abandoned = false;
    return true;
  }
  virtual bool CanTakeMachineWide() { return true; }
  virtual void GiveUpMachineWide(bool abandoned) { (void)abandoned; }

 private:
  std::mutex lock_;
  pid_t owner_ = 0;  // Linux thread id, 0 when free
  unsigned count_ = 0;
  bool abandoned_ = false;            // the last owner ended without releasing it
  bool taken_abandoned_ = false;      // the current owner took it abandoned (not yet reported)
};

}  // namespace pv::platform
