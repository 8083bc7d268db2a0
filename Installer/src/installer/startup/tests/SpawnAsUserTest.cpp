/*
 * Runs SpawnAsUser::Execute on a provisioned test machine and checks what the simulated desktop
 * shell recorded. The fixture copies a test child program to kProgram. Each accepted start leaves
 * a record under MachineRoot, and the started child writes a report file named after its process
 * id. The run log goes to the installer's logs folder, so tests can search its text.
 */
#include "Installer/src/installer/startup/SpawnAsUser.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "platform/include/comdef.h"
#include "platform/include/ole32.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "platform/shell32/desktop_shell.h"
#include "platform/shell32/shell_records.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

namespace fs = std::filesystem;
using pv::testing::ExpectLog;

const std::u16string kProgram = u"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe";

class SpawnAsUserTest : public pv::testing::ProvisionedMachineTest {
 protected:
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    logger_.emplace(u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
  }
  void TearDown() override { logger_.reset(); }

  void InstallProgram() {
    // The Windows path is mapped to its place in the host file system; the tests expect the
    // mapping to exist.
    const fs::path file = *pv::platform::ToLinuxPath(kProgram);
    fs::create_directories(file.parent_path());
    fs::copy_file(PV_SHELL32_TEST_CHILD, file);
  }

  std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string LogText() { return ReadFile(*pv::platform::ToLinuxPath(logger_->Get().GetLogFilePath())); }

  // What the started program reported about itself.
  std::string ChildReport(DWORD pid) {
    // Polls up to 1000 times at 10 ms, about ten seconds; if the file never appears, the empty
    // text read fails the comparison.
    const auto file = MachineRoot() / ("desktop-child-" + std::to_string(pid) + ".txt");
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadFile(file);
  }

  std::optional<Log::Testing::ScopedTestLogger> logger_;
};

TEST_F(SpawnAsUserTest, TheDesktopShellStartsTheProgramUnelevatedWithTheCommandLineUnchanged) {
  ExpectLog quiet(0, 0);
  InstallProgram();
  EXPECT_TRUE(SpawnAsUser::Execute(fs::path(kProgram), u"/from \"a b\""));

  const auto records = pv::platform::ReadShellExecuteRecords(MachineRoot());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].file, kProgram);
  EXPECT_EQ(records[0].parameters, u"/from \"a b\"");
  EXPECT_EQ(records[0].directory, u"");
  EXPECT_EQ(records[0].verb, u"");
  EXPECT_EQ(records[0].show, 1);
  ASSERT_TRUE(records[0].process_id);
  // The expected report fixes the quotes the shell puts around the program path and shows the
  // parameters reaching the child unchanged and the child not elevated.
  EXPECT_EQ(ChildReport(*records[0].process_id),
            "\"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe\" /from \"a b\"\nnot elevated\n5");

  EXPECT_NE(LogText().find("[inst][SpawnAsUser:"), std::string::npos) << LogText();
  // QuotedPath doubles each backslash in the log, and the C++ literal doubles them again.
  EXPECT_NE(LogText().find("[Execute]: Executing unelevated "
                           "\"C:\\\\Program Files\\\\PDF Parvantel 9\\\\parvantel.exe\" command_line = /from \"a b\""),
            std::string::npos)
      << LogText();
}

TEST_F(SpawnAsUserTest, AnEmptyCommandLineIsAnEmptyArgumentsString) {
  ExpectLog quiet(0, 0);
  InstallProgram();
  EXPECT_TRUE(SpawnAsUser::Execute(fs::path(kProgram), u""));
  const auto records = pv::platform::ReadShellExecuteRecords(MachineRoot());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].parameters, u"");
  ASSERT_TRUE(records[0].process_id);
  EXPECT_EQ(ChildReport(*records[0].process_id),
            "\"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe\"\nnot elevated\n5");
}

TEST_F(SpawnAsUserTest, WithoutADesktopShellNothingStartsAndNothingIsReported) {
  ExpectLog quiet(0, 0);
  InstallProgram();
  // With the shell stopped, FindDesktopView comes back empty, so Execute gives false before any
  // start request.
  pv::platform::StopDesktopShell(MachineRoot());
  EXPECT_FALSE(SpawnAsUser::Execute(fs::path(kProgram), u""));
  EXPECT_TRUE(pv::platform::ReadShellExecuteRecords(MachineRoot()).empty());
}

TEST_F(SpawnAsUserTest, AFailedShellCallRaisesItsComError) {
  ExpectLog quiet(0, 0);
  // The program is not installed here, so the shell's refusal must escape Execute as a _com_error;
  // returning normally is a failure.
  try {
    SpawnAsUser::Execute(fs::path(kProgram), u"");
    ADD_FAILURE() << "no program there: the shell refuses";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  }
  // The apartment the call entered is left again: the thread can choose another model.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // Balances the test's own successful CoInitializeEx.
  CoUninitialize();
}

TEST_F(SpawnAsUserTest, AThreadInTheMultithreadedApartmentIsUsedAsItIs) {
  ExpectLog quiet(0, 0);
  InstallProgram();
  // The thread enters the multithreaded apartment before Execute runs its single-threaded
  // initialisation.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_TRUE(SpawnAsUser::Execute(fs::path(kProgram), u"/mta"));
  // Still in the multithreaded apartment the test entered.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  CoUninitialize();
  // Both CoInitializeEx calls succeeded (S_OK and S_FALSE), so each needs its own CoUninitialize.
  CoUninitialize();
  // Exactly one start was recorded despite the apartment mismatch.
  EXPECT_EQ(pv::platform::ReadShellExecuteRecords(MachineRoot()).size(), 1u);
}

}  // namespace
}  // namespace ZundInstaller
