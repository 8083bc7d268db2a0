#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Installer/src/installer/logging/logger.h"

namespace ZundInstaller {

// Size at which the run log starts a new file: 20 MiB, or 100 MiB when logging at Debug.
inline constexpr std::uint32_t kLogRotationSize = 20971520;
inline constexpr std::uint32_t kDebugLogRotationSize = 104857600;
// Run logs the collector keeps.
inline constexpr std::uint32_t kMaxLogFiles = 50;

// Reads the string value "installer_log_level" under HKEY_LOCAL_MACHINE and the
// product's key (64-bit view on 64-bit Windows); nullopt when the value is missing.
// May throw.
using LogLevelReader = std::function<std::optional<std::u16string>()>;

// The level the run log uses: the registry value's name mapped exactly
// (Trace 0 ... Fatal 5), Info when the value is missing or cannot be read, Error for any
// other text.
std::int32_t GetInstallerLogLevel(const LogLevelReader& read);

// What the start-up hands to InitLogger.
struct LoggerSetup {
  LogLevelReader readLogLevel;
  // The installer's logs folder; may throw when it cannot be determined.
  std::function<std::u16string()> logDirectory;
  // The process's current directory.
  std::function<std::u16string()> currentDirectory;
  Log::ProcessFacts process;
};

// Opens the run log in the logs folder, else in the current directory, else in the
// executable's folder, and stores it in Log::Logger::Instance. When all three fail the
// run goes on without a log.
void InitLogger(const LoggerSetup& setup);

}  // namespace ZundInstaller
