// The start of the installed application and what the statistics hear of it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/features/tests/FeatureMakerTest.h"
#include "Support/src/utilities-lib/com_error_text.h"
#include "platform/include/comdef.h"
#include "platform/shell32/desktop_shell.h"
#include "platform/shell32/shell_records.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

namespace fs = std::filesystem;
using pv::testing::ExpectLog;
using Testing::kApplication;

class RunApplicationTest : public Testing::FeatureMakerTest {
 protected:
  // A file in the application's place that no process can be made of.
  void InstallBrokenApplication() {
    fs::create_directories(Linux(kApplication).parent_path());
    std::ofstream(Linux(kApplication)) << "not a program";
  }

  std::vector<pv::platform::ShellExecuteRecord> Records() {
    return pv::platform::ReadShellExecuteRecords(MachineRoot());
  }

  void ExpectOneReport(bool status, const std::string& error) {
    ASSERT_EQ(AppOpens().size(), 1u);
    EXPECT_EQ(AppOpens()[0].name, "parvantel.exe");
    EXPECT_EQ(AppOpens()[0].status, status);
    EXPECT_EQ(AppOpens()[0].error, error);
  }

  // The shell's "open" of the application, as the fallback makes it.
  void ExpectShellOpen(const pv::platform::ShellExecuteRecord& record) {
    EXPECT_EQ(record.verb, u"open");
    EXPECT_EQ(record.file, kApplication);
    EXPECT_EQ(record.parameters, std::nullopt);
    EXPECT_EQ(record.show, 1);
    EXPECT_EQ(record.process_id, std::nullopt);
  }
};

TEST_F(RunApplicationTest, AMissingApplicationIsReportedAndNothingStarts) {
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    RunApplication();
    ExpectOneReport(false, "Application not found!");
    EXPECT_TRUE(Records().empty());
    EXPECT_NE(LogText().find("[RunApplication]: run application C:\\Program Files\\PDF Parvantel 9\\parvantel.exe"),
              std::string::npos);
  });
}

TEST_F(RunApplicationTest, TheDesktopShellStartsTheApplicationUnelevated) {
  InstallApplication();
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    RunApplication();
    ExpectOneReport(true, "");
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0].process_id);
    const auto report = MachineRoot() / ("desktop-child-" + std::to_string(*records[0].process_id) + ".txt");
    for (int i = 0; i < 1000 && !fs::exists(report); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(report), "\"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe\"\nnot elevated\n5");
    const std::string log = LogText();
    EXPECT_NE(log.find("[RunApplication]: SpawnAsUser ... "), std::string::npos);
    EXPECT_NE(log.find("[RunApplication]: SpawnAsUser success"), std::string::npos);
    EXPECT_EQ(log.find("ShellExecute open"), std::string::npos);
  });
}

// The shell's own start works but the report keeps the failure of the unelevated start.
TEST_F(RunApplicationTest, AFailedUnelevatedStartFallsBackToTheShellAndReportsItsError) {
  InstallBrokenApplication();
  InInstaller(u"", [&] {
    ExpectLog warned(1, 0);
    RunApplication();
    const std::string text = ComErrorText(_com_error(HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)));
    ASSERT_FALSE(text.empty());
    ExpectOneReport(false, text);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    ExpectShellOpen(records[0]);
    EXPECT_NE(LogText().find("[RunApplication]: SpawnAsUser failed: " + text), std::string::npos);
    EXPECT_NE(LogText().find("[RunApplication]: ShellExecute open ..."), std::string::npos);
  });
}

// No desktop shell, so the unelevated start cannot happen: that is a failure too, and the
// shell's "open" gets its chance.
TEST_F(RunApplicationTest, WithoutADesktopShellTheShellOpenStillRuns) {
  InstallApplication();
  pv::platform::StopDesktopShell(MachineRoot());
  InInstaller(u"", [&] {
    ExpectLog warned(1, 0);
    RunApplication();
    ExpectOneReport(false, "The desktop shell did not start the application.");
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    ExpectShellOpen(records[0]);
  });
}

TEST_F(RunApplicationTest, WhenBothStartsFailTheReportCarriesTheSystemMessage) {
  InstallBrokenApplication();
  // The shell cannot keep its record of what it opened: its "open" fails as not ready.
  fs::create_directories(MachineRoot() / "shell" / "executed.jsonl");
  InInstaller(u"", [&] {
    ExpectLog warned(2, 0);
    RunApplication();
    ExpectOneReport(false, "The device is not ready.");
    EXPECT_NE(LogText().find("[RunApplication]: ShellExecute failed with code 0, lastError:21 The device is not ready."),
              std::string::npos)
        << LogText();
  });
}

}  // namespace
}  // namespace ZundInstaller
