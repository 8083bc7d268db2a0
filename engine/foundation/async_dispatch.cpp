/*
 * Each thread lazily gets one dispatcher, kept by a thread-local handle and owned by the thread
 * that created it. Any thread may post work to it, and the owner runs that work in batches. Waits
 * with a time-out use the clock installed through set_wait_clock, or a monotonic clock when none
 * is installed.
 */
#include "engine/foundation/async_dispatch.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

#include "engine/foundation/system_imports.h"

namespace tool {
namespace async {

struct dispatch::queue {
  mutable std::mutex lock;
  std::deque<std::function<void()>> items;
};

dispatch::dispatch() : queue_(new queue), owner_(std::this_thread::get_id()) {}
dispatch::~dispatch() { delete queue_; }

dispatch* dispatch::current(bool create) {
  thread_local handle<dispatch> mine;
  if (!mine && create) mine = new dispatch();
  return mine.ptr();
}

void dispatch::post(std::function<void()> work) {
  std::lock_guard<std::mutex> guard(queue_->lock);
  queue_->items.push_back(std::move(work));
}

int dispatch::run_pending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> guard(queue_->lock);
    // The whole queue is swapped out under the lock and run unlocked, so work may post again
    // without deadlock; such work waits for the next pass.
    batch.swap(queue_->items);
  }
  int n = 0;
  for (auto& work : batch) {
    work();
    ++n;
  }
  return n;
}

bool dispatch::has_pending() const {
  std::lock_guard<std::mutex> guard(queue_->lock);
  return !queue_->items.empty();
}

}  // namespace async

namespace {

class steady_wait_clock : public wait_clock {
public:
  int64_t now_ms() override { return monotonic_microseconds() / 1000; }
  void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

std::atomic<wait_clock*> installed{nullptr};

}  // namespace

void set_wait_clock(wait_clock* clock) { installed.store(clock); }

wait_clock& current_wait_clock() {
  static steady_wait_clock steady;
  wait_clock* c = installed.load();
  return c ? *c : steady;
}

}  // namespace tool
