/*
 * Checks that ExpectLog passes on exact counts and otherwise fails while listing what was logged,
 * and that counting holds across eight concurrent threads.
 */
#include "tests/support/log_counter.h"

#include <thread>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace pv::testing {
namespace {

void LogSome(std::size_t warnings, std::size_t errors) {
  auto& counter = LogCounter::Instance();
  counter.Record(LogSeverity::Info, "ignored");
  counter.Record(LogSeverity::Debug, "ignored");
  for (std::size_t i = 0; i < warnings; ++i) counter.Record(LogSeverity::Warning, "careful");
  // Errors alternate between Error and Fatal, which count alike.
  for (std::size_t i = 0; i < errors; ++i) counter.Record(i % 2 ? LogSeverity::Fatal : LogSeverity::Error, "broken");
}

TEST(ExpectLog, PassesWhenTheCountsMatch) {
  ExpectLog expect(2, 3);
  LogSome(2, 3);
}

TEST(ExpectLog, FailsAndListsWhatWasLoggedWhenTheCountsDiffer) {
  // Catches the failure that the destructor adds when the block ends.
  EXPECT_NONFATAL_FAILURE(
      {
        ExpectLog expect(0, 0);
        LogSome(1, 1);
      },
      "expected 0 warning(s) and 0 error(s), got 1 and 1:\n  warning: careful\n  error: broken");
  EXPECT_NONFATAL_FAILURE({ ExpectLog expect(1, 0); }, "nothing logged");
}

TEST(LogCounter, CountsRecordsFromManyThreads) {
  // Eight threads of 100 warnings and 50 errors each give 800 and 400.
  ExpectLog expect(800, 400);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { LogSome(100, 50); });
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace pv::testing
