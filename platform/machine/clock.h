#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace pv::platform {

// The machine's clock. Sleep, tick counts and wait time-outs of the emulated machine go
// through it. It is real by default. In virtual mode (a test calls UseVirtualClock, or
// the process starts with PV_VIRTUAL_CLOCK=1) time only moves when someone sleeps or a
// wait runs out: Sleep(5000) returns at once with the clock five seconds later, so
// time-outs of seconds cost no real time. The virtual clock belongs to the process.
namespace clock {

using milliseconds = std::chrono::milliseconds;

void UseVirtualClock(bool on);
bool IsVirtual();

// Milliseconds since the machine started (GetTickCount64).
std::uint64_t TickCount();

// Wall-clock time (UTC), shifted by the virtual time that has passed.
std::chrono::system_clock::time_point Now();

void Sleep(milliseconds duration);

// Moves the virtual clock forward (no effect on a real clock).
void Advance(milliseconds duration);

// Waits until `ready` returns true or `timeout` passes (a negative timeout waits for
// ever); returns ready(). Polls `ready`. On the virtual clock each poll that finds it
// false lets a little real time pass and moves the clock on by the poll interval, so
// a wait for something that never comes ends quickly.
bool WaitUntil(const std::function<bool()>& ready, milliseconds timeout);

}  // namespace clock
}  // namespace pv::platform
