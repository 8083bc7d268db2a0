/*
 * A process-wide counter behind one mutex. Record counts warnings on their own and errors and
 * fatal records together, keeping a prefixed line for each; trace, debug and info records are
 * ignored. ExpectLog resets the counter on construction. On destruction it compares the counts,
 * reports a mismatch as a non-fatal failure, and resets again so the next expectation starts at
 * zero.
 */
#include "tests/support/log_counter.h"

#include <gtest/gtest.h>

namespace pv::testing {

// Created on first use; the same object serves every thread.
LogCounter& LogCounter::Instance() {
  static LogCounter counter;
  return counter;
}

void LogCounter::Record(LogSeverity severity, std::string_view message) {
  std::lock_guard lock(mutex_);
  switch (severity) {
    case LogSeverity::Warning:
      ++warnings_;
      problems_.push_back("warning: " + std::string(message));
      break;
    case LogSeverity::Error:
    case LogSeverity::Fatal:
      ++errors_;
      problems_.push_back("error: " + std::string(message));
      break;
    default:
      break;
  }
}

std::size_t LogCounter::Warnings() const {
  std::lock_guard lock(mutex_);
  return warnings_;
}

std::size_t LogCounter::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

std::vector<std::string> LogCounter::Problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

void LogCounter::Reset() {
  std::lock_guard lock(mutex_);
  warnings_ = 0;
  errors_ = 0;
  problems_.clear();
}

ExpectLog::ExpectLog(std::size_t warnings, std::size_t errors) : warnings_(warnings), errors_(errors) {
  LogCounter::Instance().Reset();
}

ExpectLog::~ExpectLog() {
  auto& counter = LogCounter::Instance();
  const auto warnings = counter.Warnings();
  const auto errors = counter.Errors();
  // Both counts must match exactly, so fewer problems than stated also fail.
  if (warnings != warnings_ || errors != errors_) {
    std::string logged;
    for (const auto& line : counter.Problems()) {
      logged += "\n  " + line;
    }
    ADD_FAILURE() << "expected " << warnings_ << " warning(s) and " << errors_ << " error(s), got " << warnings
                  << " and " << errors << ":" << (logged.empty() ? " nothing logged" : logged);
  }
  counter.Reset();
}

}  // namespace pv::testing
