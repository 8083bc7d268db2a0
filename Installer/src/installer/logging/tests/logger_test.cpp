/*
 * Tests the run log end to end through PV_LOG: file naming from start time, executable and process
 * id, line layout, filtering, exception handling, forwarding to the test counter, refused folders
 * and how many files the collector keeps. Each test runs under a machine root that maps the
 * Windows log folder to LinuxLogFolder().
 */
#include "Installer/src/installer/logging/logger.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "tests/support/log_counter.h"
#include "tests/support/machine_root.h"

namespace Log {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kLogFolder[] = u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs";

class LoggerTest : public pv::testing::MachineRootTest {
 protected:
  fs::path LinuxLogFolder() const { return MachineRoot() / "c/ProgramData/PDF Parvantel 9/Installation/logs"; }

  std::vector<fs::path> LogFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(LinuxLogFolder())) files.push_back(entry.path());
    // directory_iterator order is unspecified, so the paths are sorted to give stable indexes.
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string OnlyLogText() const {
    const auto files = LogFiles();
    // Each caller expects exactly one file, the one its own run wrote.
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::string() : ReadFile(files.front());
  }
};

std::string LocalStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  // This uses the same layout as the time part of the file pattern, so stamps compare correctly as
  // fixed-width text.
  std::strftime(text, sizeof text, "%Y.%m.%d_%H.%M.%S", &local);
  return text;
}

TEST_F(LoggerTest, NamesTheFileAfterTheStartTimeExecutableAndProcess) {
  const std::time_t before = std::time(nullptr);
  {
    Testing::ScopedTestLogger logger(kLogFolder);
    PV_LOG(Installer, Info, "first line");
    // std::size counts the terminating null, hence minus one for the folder's length.
    EXPECT_EQ(logger.Get().GetLogFilePath().substr(0, std::size(kLogFolder) - 1), kLogFolder);
  }
  const std::time_t after = std::time(nullptr);

  const auto files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files.front().filename().string();
  ASSERT_TRUE(std::regex_match(name, std::regex(R"(\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d_setup_4242\.txt)"))) << name;
  // The stamp is the first 19 characters, "YYYY.MM.DD_HH.MM.SS".
  const std::string stamp = name.substr(0, 19);
  // The sink and std::time read the clock through different calls; a second of slack
  // keeps a stamp taken across a second boundary from failing the test.
  EXPECT_TRUE(stamp >= LocalStamp(before - 1) && stamp <= LocalStamp(after + 1)) << stamp;
}

TEST_F(LoggerTest, TakesTheStemOfTheExecutableName) {
  const std::vector<std::pair<const char16_t*, std::string>> cases = {
      {u"C:\\Downloads\\PDF_Parvantel_9_Installer.exe", "_PDF_Parvantel_9_Installer_7.txt"},
      {u"C:\\Downloads\\setup.tar.exe", "_setup.tar_7.txt"},
      {u"C:\\Downloads\\noextension", "_noextension_7.txt"},
      {u"C:\\Downloads\\50%off.exe", "_50%off_7.txt"},  // "%" is no date field
  };
  for (const auto& [path, suffix] : cases) {
    auto facts = Testing::FixedProcessFacts();
    // Only the path and process id change, and each case checks the suffix after the 19-character
    // stamp.
    facts.executablePath = path;
    facts.processId = 7;
    {
      Testing::ScopedTestLogger logger(kLogFolder, Level::Info, facts);
      PV_LOG(Installer, Info, "x");
    }
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u) << suffix;
    EXPECT_EQ(files.front().filename().string().substr(19), suffix);
    // Removing the file lets the next case again find exactly one.
    fs::remove(files.front());
  }
}

TEST_F(LoggerTest, WritesOneFormattedLinePerRecord) {
  int line = 0;
  {
    Testing::ScopedTestLogger logger(kLogFolder, Level::Info);
    const std::u16string wide = u"Pr\u00fcfung";
    // clang-format off
    line = __LINE__; PV_LOG(Installer, Info, "Init GUI ...");
    // clang-format on
    PV_LOG(Network, Warning, "code " << 42 << ", " << -7 << ", " << 4294967295u << " " << wide);
    // Level 7 is off the scale but above Info, so it passes the filter and shows as "[7]".
    PV_LOG_AT(Utilities, 7, "off the scale");
    // This is below the Info threshold, so it is absent from the expected text.
    PV_LOG(Installer, Debug, "filtered out");
    logger.Get().SetFilter();
    // It is written now that SetFilter lowered the threshold to Debug, and its trailing newline is
    // not doubled.
    PV_LOG(UiFramework, Debug, "now written\n");
  }
  // Each line carries the fixed time and thread of FixedProcessFacts, then the module tag, the
  // source name without ".cpp", the line and gtest's TestBody; the offsets +2, +3 and +6 count
  // source lines from the captured one.
  const std::string prefix = "[2026-01-31 14:05:09][0x00001a2c]";
  const std::string where = "[logger_test:";
  EXPECT_EQ(OnlyLogText(),
            "[I]" + prefix + "[inst]" + where + std::to_string(line) + "][TestBody]: Init GUI ...\n" +
            "[W]" + prefix + "[netw]" + where + std::to_string(line + 2) +
                "][TestBody]: code 42, -7, 4294967295 Pr\xc3\xbc" "fung\n" +
            "[7]" + prefix + "[util]" + where + std::to_string(line + 3) + "][TestBody]: off the scale\n" +
            "[D]" + prefix + "[uieg]" + where + std::to_string(line + 6) + "][TestBody]: now written\n");
}

TEST_F(LoggerTest, StatementsNeverThrowAndLoseOnlyTheirOwnLine) {
  // No logger yet: nothing is composed, nothing written.
  bool composed = false;
  auto touch = [&] {
    composed = true;
    return "x";
  };
  // With no logger in the holder, WriteStatement returns before the builder runs, so touch() is
  // never called.
  PV_LOG(Installer, Error, touch());
  EXPECT_FALSE(composed);

  {
    Testing::ScopedTestLogger logger(kLogFolder, Level::Info);
    auto fail = []() -> std::string { throw std::runtime_error("no text"); };
    // fail() throws mid-composition and WriteStatement catches it, so only this record is lost.
    EXPECT_NO_THROW(PV_LOG(Installer, Error, "partial " << fail()));
    // Debug is below Info, so open_record fails and the builder, with touch(), is skipped.
    PV_LOG(Installer, Debug, touch());  // filtered: not composed
    EXPECT_FALSE(composed);
    PV_LOG(Installer, Info, "after");
  }
  const std::string text = OnlyLogText();
  EXPECT_EQ(text.find("partial"), std::string::npos);
  // The line after the failed one is written normally.
  EXPECT_NE(text.find("]: after\n"), std::string::npos);
}

TEST_F(LoggerTest, ForwardsWarningsAndErrorsToTheTestCounter) {
  Testing::ScopedTestLogger logger(kLogFolder, Level::Info);
  pv::testing::ExpectLog expect(1, 2);
  // Info is written but the counter sink ignores it; the next three reach it as warning, error and
  // fatal.
  PV_LOG(Installer, Info, "not counted");
  PV_LOG(Installer, Warning, "careful");
  PV_LOG(Installer, Error, "broken");
  PV_LOG(Installer, Fatal, "very broken");
}

TEST_F(LoggerTest, RefusesFoldersItCannotUse) {
  const auto facts = Testing::FixedProcessFacts();
  // A plain file at c/ProgramData/file makes the first folder's parent a file, so that folder
  // cannot be created.
  fs::create_directories(MachineRoot() / "c/ProgramData");
  std::ofstream(MachineRoot() / "c/ProgramData/file") << "in the way";
  const std::vector<const char16_t*> folders = {
      u"C:\\ProgramData\\file\\logs",  // a file where a folder should be
      u"D:\\logs",                     // a drive the machine does not have
      u"",
  };
  for (const auto* folder : folders) {
    // Each folder must make the constructor throw; the exception type depends on which step fails.
    EXPECT_THROW(Logger(folder, Level::Info, 1000, 5, facts), std::exception);
  }
  auto noClock = facts;
  noClock.localTime = nullptr;
  // The clock check runs first and throws invalid_argument specifically.
  EXPECT_THROW(Logger(kLogFolder, Level::Info, 1000, 5, noClock), std::invalid_argument);
}

TEST_F(LoggerTest, KeepsAtMostTheFileCountOfMatchingFiles) {
  // Files of earlier runs of the same process name count as stored; others are not touched.
  fs::create_directories(LinuxLogFolder());
  const std::vector<std::string> old = {"2020.01.01_00.00.01_setup_4242.txt", "2020.01.01_00.00.02_setup_4242.txt",
                                        "2020.01.01_00.00.03_setup_4242.txt", "2020.01.01_00.00.04_setup_4242.txt",
                                        "2020.01.01_00.00.05_setup_4242.txt", "2020.01.01_00.00.01_other_4242.txt"};
  // The collector goes by the files' times, oldest first.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (std::size_t i = 0; i < old.size(); ++i) {
    std::ofstream(LinuxLogFolder() / old[i]) << "old\n";
    // i % 5 gives the five setup files 0 to 4 seconds and the other file 0, so old[0] is the
    // oldest matching file.
    fs::last_write_time(LinuxLogFolder() / old[i], longAgo + std::chrono::seconds(i % 5));
  }
  {
    // Built by hand with max_files 3 instead of through ScopedTestLogger, whose fixed limit is 50.
    auto logger = std::make_shared<Logger>(kLogFolder, Level::Info, 100000, 3, Testing::FixedProcessFacts());
    auto previous = std::exchange(Logger::Instance(), logger);
    PV_LOG(Installer, Info, "this run");
    Logger::Instance() = previous;
  }
  // Closing the logger hands its file to the collector, which then drops the oldest.
  const auto files = LogFiles();
  // Six matching files (five old plus this run) are cut to the three newest, old[3], old[4] and
  // the new one; the other-named file is untouched, giving four.
  ASSERT_EQ(files.size(), 4u);
  // Sorted by name, the other file's earlier time stamp puts it first.
  EXPECT_EQ(files[0].filename(), old[5]);
  EXPECT_EQ(files[1].filename(), old[3]);
  EXPECT_EQ(files[2].filename(), old[4]);
  EXPECT_NE(ReadFile(files[3]).find("]: this run\n"), std::string::npos);
}

}  // namespace
}  // namespace Log
