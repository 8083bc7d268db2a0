#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pv::testing {

enum class LogSeverity { Trace, Debug, Info, Warning, Error, Fatal };

// A log sink for tests. The installer's logger and the engine's debug output forward
// their records here in test builds, so that a test can state how many warnings and
// errors the code under test may report: a silent problem then fails a test.
// Safe to call from any thread.
class LogCounter {
 public:
  static LogCounter& Instance();

  void Record(LogSeverity severity, std::string_view message);

  std::size_t Warnings() const;
  // Errors and fatal records.
  std::size_t Errors() const;
  // Every warning and error recorded, in order, as "warning: text" / "error: text".
  std::vector<std::string> Problems() const;
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::size_t warnings_ = 0;
  std::size_t errors_ = 0;
  std::vector<std::string> problems_;
};

// States, for its own lifetime, how many warnings and errors the code may log. On
// destruction a different count fails the running test and lists what was logged.
class ExpectLog {
 public:
  ExpectLog(std::size_t warnings, std::size_t errors);
  ~ExpectLog();
  ExpectLog(const ExpectLog&) = delete;
  ExpectLog& operator=(const ExpectLog&) = delete;

 private:
  std::size_t warnings_;
  std::size_t errors_;
};

}  // namespace pv::testing
