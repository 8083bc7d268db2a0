/*
 * Chooses the run log's level and opens the log in the first folder that works. The level comes
 * from the reader, with Info when nothing is read and Error for a name LevelFromName rejects.
 * InitLogger tries the logs folder, then the current directory, then the executable's folder. A
 * new logger replaces Instance only after it was built, so a failed attempt leaves the current
 * logger.
 */
#include "Installer/src/installer/startup/logger_setup.h"

#include <exception>
#include <memory>
#include <vector>

#include "Installer/src/installer/logging/log_level.h"

namespace ZundInstaller {
namespace {

std::u16string FolderOf(const std::u16string& path) {
  // "C:\dir\setup.exe" gives "C:\dir"; a path without a separator gives "", which TryCreateLogger
  // rejects.
  const auto slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

bool TryCreateLogger(const std::function<std::u16string()>& folder, std::int32_t level, const LoggerSetup& setup) {
  try {
    const std::u16string path = folder();
    if (path.empty()) return false;
    const std::uint32_t rotationSize = level == Log::Level::Debug ? kDebugLogRotationSize : kLogRotationSize;
    auto logger = std::make_shared<Log::Logger>(path, level, rotationSize, kMaxLogFiles, setup.process);
    Log::Logger::Instance().swap(logger);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::int32_t GetInstallerLogLevel(const LogLevelReader& read) {
  std::u16string name = u"Info";
  try {
    if (auto value = read()) name = std::move(*value);
  } catch (...) {
    // An unreadable value leaves the default.
  }
  return Log::LevelFromName(name).value_or(Log::Level::Error);
}

void InitLogger(const LoggerSetup& setup) {
  const std::int32_t level = GetInstallerLogLevel(setup.readLogLevel);
  const std::vector<std::function<std::u16string()>> folders = {
      setup.logDirectory,
      setup.currentDirectory,
      [&] { return FolderOf(setup.process.executablePath); },
  };
  for (const auto& folder : folders) {
    if (folder && TryCreateLogger(folder, level, setup)) return;
  }
}

}  // namespace ZundInstaller
