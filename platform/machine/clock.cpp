/*
 * Keeps one process-wide clock state, created on first use, that either passes the boot-time clock
 * through or holds its own tick count and wall-clock offset. In virtual mode Sleep and WaitUntil
 * call Advance instead of sleeping, so every thread that reads TickCount or Now sees the same
 * jumps. Advance moves the tick count and the offset together, and only while virtual mode is on.
 */
#include "platform/machine/clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pv::platform::clock {
namespace {

constexpr milliseconds kPollInterval{10};
// Real time a virtual wait gives the thing it waits for at each poll.
constexpr auto kVirtualPollPause = std::chrono::microseconds(200);

// Whole milliseconds since boot, counting suspended time: 12 s and 345,678,901 ns give 12345, with
// the sub-millisecond rest cut off.
std::uint64_t RealTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

bool VirtualFromEnvironment() {
  const char* value = std::getenv("PV_VIRTUAL_CLOCK");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

struct State {
  std::atomic<bool> is_virtual{VirtualFromEnvironment()};
  std::atomic<std::uint64_t> virtual_ticks{RealTickCount()};
  std::atomic<std::int64_t> offset_ms{0};  // virtual time passed, for Now()
};

State& GetState() {
  static State state;
  return state;
}

}  // namespace

void UseVirtualClock(bool on) {
  auto& state = GetState();
  // Only a switch from real to virtual resyncs the count, so calling this with true twice keeps
  // the virtual time already gained.
  if (on && !state.is_virtual) state.virtual_ticks = RealTickCount();
  state.is_virtual = on;
}

bool IsVirtual() { return GetState().is_virtual; }

std::uint64_t TickCount() {
  auto& state = GetState();
  return state.is_virtual ? state.virtual_ticks.load() : RealTickCount();
}

std::chrono::system_clock::time_point Now() {
  return std::chrono::system_clock::now() + milliseconds(GetState().offset_ms.load());
}

void Advance(milliseconds duration) {
  auto& state = GetState();
  // Zero or negative durations are ignored, so the virtual clock never runs backwards.
  if (!state.is_virtual || duration.count() <= 0) return;
  state.virtual_ticks += static_cast<std::uint64_t>(duration.count());
  state.offset_ms += duration.count();
}

void Sleep(milliseconds duration) {
  if (IsVirtual()) {
    Advance(duration);
    std::this_thread::yield();
  } else if (duration.count() > 0) {
    std::this_thread::sleep_for(duration);
  } else {
    std::this_thread::yield();
  }
}

bool WaitUntil(const std::function<bool()>& ready, milliseconds timeout) {
  const bool forever = timeout.count() < 0;
  if (!IsVirtual()) {
    // Real waits measure with the steady clock: tick counts are whole milliseconds and
    // would let a wait end up to one millisecond early.
    const auto real_deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (ready()) return true;
      const auto now = std::chrono::steady_clock::now();
      if (!forever && now >= real_deadline) return ready();
      const auto pause =
          forever ? kPollInterval : std::min<std::chrono::steady_clock::duration>(kPollInterval, real_deadline - now);
      std::this_thread::sleep_for(pause);
    }
  }
  const std::uint64_t deadline = TickCount() + static_cast<std::uint64_t>(forever ? 0 : timeout.count());
  while (true) {
    if (ready()) return true;
    if (!forever && TickCount() >= deadline) return ready();
    // Gives other threads a short real moment before time is pushed on: a 30 s wait with nothing
    // ready takes 3000 polls, about 0.6 s of pauses, before 30000 virtual ticks have passed.
    std::this_thread::sleep_for(kVirtualPollPause);
    // Checks again first, so the shared clock is not pushed on just after another thread made the
    // condition true.
    if (!ready()) Advance(kPollInterval);
  }
}

}  // namespace pv::platform::clock
