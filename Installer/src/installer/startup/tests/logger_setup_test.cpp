/*
 * Tests how the installer picks its log level from a registry reader and where it opens the run
 * log. GetInstallerLogLevel gets readers that return nothing, throw, give each exact level name,
 * or give near misses. The expected values show that a missing or unreadable value means Info, and
 * any text that is not an exact, case-sensitive level name means Error. The InitLogger tests build
 * a LoggerSetup with fixed readers and process facts under a machine root, write one Debug
 * statement, and read back the folder of the log file. The logger singleton is reset after each
 * case and in TearDown, so each InitLogger starts with no logger.
 */
#include "Installer/src/installer/startup/logger_setup.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "tests/support/machine_root.h"

namespace ZundInstaller {
namespace {

namespace fs = std::filesystem;

TEST(GetInstallerLogLevel, MapsTheRegistryValueExactly) {
  struct Case {
    LogLevelReader read;
    std::int32_t level;
  };
  // Turns a fixed text into a reader that returns it, so each row names only the registry text.
  auto value = [](std::u16string text) { return [text] { return std::optional<std::u16string>(text); }; };
  const std::vector<Case> cases = {
      {[] { return std::optional<std::u16string>(); }, Log::Level::Info},
      {[]() -> std::optional<std::u16string> { throw std::runtime_error("access denied"); }, Log::Level::Info},
      {value(u"Trace"), Log::Level::Trace},   {value(u"Debug"), Log::Level::Debug},
      {value(u"Info"), Log::Level::Info},     {value(u"Warning"), Log::Level::Warning},
      {value(u"Error"), Log::Level::Error},   {value(u"Fatal"), Log::Level::Fatal},
      {value(u"debug"), Log::Level::Error},   {value(u"Debug "), Log::Level::Error},
      {value(u""), Log::Level::Error},        {value(u"2"), Log::Level::Error},
  };
  // The index in the message tells which row failed.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(GetInstallerLogLevel(cases[i].read), cases[i].level) << "case " << i;
  }
}

class InitLoggerTest : public pv::testing::MachineRootTest {
 protected:
  void TearDown() override { Log::Logger::Instance().reset(); }

  // The level reader always gives "Debug", so the Debug statement in FolderOfTheLog is written. A
  // logDir of "?" makes the folder query throw. The executable path makes C:\Downloads the last
  // candidate.
  LoggerSetup Setup(std::u16string logDir, std::u16string currentDir) {
    LoggerSetup setup;
    setup.readLogLevel = [] { return std::optional<std::u16string>(u"Debug"); };
    setup.logDirectory = [logDir] {
      if (logDir == u"?") throw std::runtime_error("no common application data folder");
      return logDir;
    };
    setup.currentDirectory = [currentDir] { return currentDir; };
    setup.process = Log::Testing::FixedProcessFacts();
    setup.process.executablePath = u"C:\\Downloads\\setup.exe";
    return setup;
  }

  // The folder (below drive C:) that holds the run log after one Debug statement.
  std::string FolderOfTheLog() {
    PV_LOG(Installer, Debug, "written at Debug");
    const auto logger = Log::Logger::Get();
    // With no logger the result is "", so the comparison fails instead of dereferencing null.
    if (!logger) return "";
    const std::u16string path = logger->GetLogFilePath();
    // Cutting at the last backslash drops the file name. Each code unit is narrowed to char, which
    // holds for the ASCII paths used here.
    const auto slash = path.rfind(u'\\');
    std::string folder;
    for (const char16_t c : path.substr(0, slash)) folder += static_cast<char>(c);
    return folder;
  }
};

TEST_F(InitLoggerTest, OpensTheLogInTheFirstUsableFolder) {
  fs::create_directories(MachineRoot() / "c/Users/User");
  // "blocked" is a file, so no folder below it can be created, and any candidate under it is
  // unusable.
  std::ofstream(MachineRoot() / "c/blocked") << "a file, not a folder";
  const std::u16string logs = u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs";
  struct Case {
    std::u16string logDir;
    std::u16string currentDir;
    std::string expected;
  };
  // The rows show the order: the log directory first, then the current directory, then the
  // executable's folder. A throwing ("?") or empty log directory falls through to the current
  // directory. When both folders sit under "blocked", the log goes to C:\Downloads.
  const std::vector<Case> cases = {
      {logs, u"C:\\Users\\User", "C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs"},
      {u"C:\\blocked\\logs", u"C:\\Users\\User", "C:\\Users\\User"},
      {u"?", u"C:\\Users\\User", "C:\\Users\\User"},
      {u"", u"C:\\Users\\User", "C:\\Users\\User"},
      {u"C:\\blocked\\logs", u"C:\\blocked\\cwd", "C:\\Downloads"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    InitLogger(Setup(cases[i].logDir, cases[i].currentDir));
    EXPECT_EQ(FolderOfTheLog(), cases[i].expected) << "case " << i;
    // Without this reset the next InitLogger would start with the previous case's logger still in
    // place.
    Log::Logger::Instance().reset();
  }
}

TEST_F(InitLoggerTest, GoesOnWithoutALogWhenNoFolderServes) {
  // Every candidate lies on D:, and the test expects none to serve: InitLogger must not throw, no
  // logger is left, and a later log statement must not throw either.
  auto setup = Setup(u"D:\\logs", u"D:\\");
  setup.process.executablePath = u"D:\\setup.exe";
  EXPECT_NO_THROW(InitLogger(setup));
  EXPECT_EQ(Log::Logger::Get(), nullptr);
  EXPECT_NO_THROW(PV_LOG(Installer, Error, "nowhere to go"));
}

}  // namespace
}  // namespace ZundInstaller
