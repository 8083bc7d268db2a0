// The per-thread queue of posted work, and the clock that cross-thread waits use.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "engine/foundation/resource.h"

namespace tool {
namespace async {

class dispatch : public resource {
public:
  // The calling thread's dispatcher, created on request (null when not created yet and
  // `create` is false).
  static dispatch* current(bool create = true);

  // Safe from any thread; the work runs on the owning thread's next pass.
  void post(std::function<void()> work);
  // Runs the work posted so far, in posting order; answers how many ran.
  int run_pending();
  bool has_pending() const;
  std::thread::id owner() const { return owner_; }

  ~dispatch() override;

private:
  dispatch();
  struct queue;
  queue* queue_;
  std::thread::id owner_;
};

}  // namespace async

// Milliseconds and sleeping for waits with a time-out. The machine's clock can be
// installed in its place so that time-outs cost no real time.
class wait_clock {
public:
  virtual ~wait_clock() = default;
  virtual int64_t now_ms() = 0;
  virtual void sleep_ms(int ms) = 0;
};
void set_wait_clock(wait_clock* clock);
wait_clock& current_wait_clock();

}  // namespace tool
