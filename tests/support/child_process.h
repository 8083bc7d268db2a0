#pragma once

#include <functional>

namespace pv::testing {

// Runs `body` in a forked child of the test (a death test that must exit with 0), so
// that process-wide state filled once (settings, options, folder paths) starts fresh
// for it while the child still sees the parent's machine root and seeded stores. A
// failed expectation in the child fails the test; the child's messages go to its
// stderr, which the parent shows.
void ExpectInChildProcess(const std::function<void()>& body);

}  // namespace pv::testing
