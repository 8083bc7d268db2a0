#include "tests/support/child_process.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace pv::testing {

namespace {

const ::testing::TestResult& CurrentResult() {
  return *::testing::UnitTest::GetInstance()->current_test_info()->result();
}

int FailedParts() {
  int failed = 0;
  for (int i = 0; i < CurrentResult().total_part_count(); ++i) failed += CurrentResult().GetTestPartResult(i).failed();
  return failed;
}

// Only the child's own failures count: it inherits those its parent had before the fork.
bool ReportChildFailures(int before) {
  int seen = 0;
  bool failed = false;
  for (int i = 0; i < CurrentResult().total_part_count(); ++i) {
    const auto& part = CurrentResult().GetTestPartResult(i);
    if (!part.failed() || seen++ < before) continue;
    failed = true;
    std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                 part.message());
  }
  return failed;
}

}  // namespace

void ExpectInChildProcess(const std::function<void()>& body) {
  // Forked, not re-executed: the child continues from the parent's state.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        const int before = FailedParts();
        body();
        std::_Exit(ReportChildFailures(before) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace pv::testing
