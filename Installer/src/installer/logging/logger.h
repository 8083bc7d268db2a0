#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Installer/src/installer/logging/log_level.h"

namespace Log {

// Local wall-clock time of a record, to the second.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// What the logger takes from the running process: the executable's full path and the
// process identifier name the file; the thread identifier and the local time stamp
// every record.
struct ProcessFacts {
  std::u16string executablePath;
  std::uint32_t processId = 0;
  std::function<std::uint32_t()> currentThreadId;
  std::function<LocalTime()> localTime;
};

// The run log: one file per run in a folder,
// "%Y.%m.%d_%H.%M.%S_<executable stem>_<process id>.txt", one line per record
// ("[I][2026-01-31 14:05:09][0x00001a2c]" + message), flushed at once, rotated at a size
// limit, with at most a given number of files kept by the collector.
class Logger {
 public:
  // `folder` is a Windows path. Throws when the folder cannot be created, scanned or
  // written to, so the caller can try another one.
  Logger(const std::u16string& folder, std::int32_t level, std::uint32_t rotationSize, std::uint32_t maxFiles,
         const ProcessFacts& process);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // The process-wide holder; empty until the start-up stores a logger in it.
  static std::shared_ptr<Logger>& Instance();
  // A copy of the holder's pointer, for one statement.
  static std::shared_ptr<Logger> Get();

  // From now on Debug records are written too.
  void SetFilter();

  // Windows path of the file being written; "" before the first record.
  std::u16string GetLogFilePath() const;

  // Writes one record unless its severity is filtered out. `compose(context, text)`
  // fills the message and runs only for records that pass the filter; when it throws,
  // nothing is written and the exception propagates.
  using Compose = void (*)(const void* context, std::string& text);
  void Write(std::int32_t level, Compose compose, const void* context);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Log
