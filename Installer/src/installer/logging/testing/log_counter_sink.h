#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Installer/src/installer/logging/logger.h"

namespace Log::Testing {

// For its lifetime, hands every warning, error and fatal record that the logging core
// accepts to pv::testing::LogCounter, so a test can state how many it expects.
class LogCounterSink {
 public:
  LogCounterSink();
  ~LogCounterSink();
  LogCounterSink(const LogCounterSink&) = delete;
  LogCounterSink& operator=(const LogCounterSink&) = delete;

 private:
  std::shared_ptr<void> sink_;
};

// Facts of a made-up process: setup.exe, process 4242, thread 0x1a2c, and the local
// time 2026-01-31 14:05:09 for every record.
ProcessFacts FixedProcessFacts();

// A logger over `folder` (a Windows path) as the process's logger, with a counter sink,
// for the object's lifetime; the previous logger is put back afterwards.
class ScopedTestLogger {
 public:
  explicit ScopedTestLogger(const std::u16string& folder, std::int32_t level = Level::Trace,
                            const ProcessFacts& process = FixedProcessFacts());
  ~ScopedTestLogger();
  ScopedTestLogger(const ScopedTestLogger&) = delete;
  ScopedTestLogger& operator=(const ScopedTestLogger&) = delete;

  Logger& Get() const { return *logger_; }

 private:
  std::shared_ptr<Logger> logger_;
  std::shared_ptr<Logger> previous_;
  LogCounterSink counter_;
};

}  // namespace Log::Testing
