/*
 * Runs the batch interpreter over removal scripts and single commands with the virtual clock on,
 * so each timeout shows as a known step of TickCount. The fixture provisions the machine folders
 * and writes the target file. Each run writes the script to one fixed path under Temp and hands it
 * to a new interpreter that writes to the shared out_ and errors_ streams. The threaded tests hold
 * or delete the target while the script loops, then join the thread and check the result. A last
 * test covers CommandText.
 */
#include "platform/programs/cmd/batch_interpreter.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"
#include "platform/machine/provision.h"
#include "platform/programs/cmd/command_line.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

// The removal scripts exactly as the installer writes them: text-mode CR CR LF line
// ends, a blank before each line end, no line end after "exit".
std::string FileScript(const std::string& name, const std::string& target, const std::string& folder) {
  // Builds the file-removal script: wait 2 s, then loop on delete, wait 5 s while the file is
  // still there, and jump back; after that, remove the folder and exit. Every line ends in a blank
  // and CR CR LF, and "exit" has no line end, so the interpreter has to accept both.
  return "rem the script " + name + " will be removed after reboot \r\r\n\r\r\ntimeout 2 \r\r\n:RepeatRemove \r\r\n" +
         "if exist \"" + target + "\" del \"" + target + "\" \r\r\nif exist \"" + target + "\" timeout 5 \r\r\n" +
         "if exist \"" + target + "\" goto RepeatRemove \r\r\nrmdir \"" + folder + "\" \r\r\nexit";
}

// Same loop as FileScript, but rmdir on the target itself and no folder step after it, so the
// script ends only once the folder is empty and has been removed.
std::string FolderScript(const std::string& name, const std::string& target) {
  return "rem the script " + name + " will be removed after reboot \r\r\n\r\r\ntimeout 2 \r\r\n:RepeatRemove \r\r\n" +
         "if exist \"" + target + "\" rmdir \"" + target + "\" \r\r\nif exist \"" + target + "\" timeout 5 \r\r\n" +
         "if exist \"" + target + "\" goto RepeatRemove \r\r\nexit";
}

class BatchInterpreterTest : public pv::testing::MachineRootTest {
 protected:
  // The clock is switched before any script runs, so every TickCount difference the tests take
  // counts only virtual time.
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    clock::UseVirtualClock(true);
    // Every test starts with module.msi inside the folder, so both del and rmdir have something to
    // act on.
    Write("Users/User/AppData/Local/Temp/PDF Parvantel 9/module.msi", "msi");
  }
  // Turns the virtual clock off so it does not carry over into other tests in the same process.
  void TearDown() override { clock::UseVirtualClock(false); }

  void Write(const std::string& relative, const std::string& text) {
    const auto path = MachineRoot() / "c" / relative;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes the CR CR LF line ends byte for byte.
    std::ofstream(path, std::ios::binary) << text;
  }
  bool Exists(const std::string& relative) { return std::filesystem::exists(MachineRoot() / "c" / relative); }

  // Each call overwrites the same script file and builds a new interpreter, but errors_ keeps
  // growing across calls unless the caller clears it.
  int RunScript(const std::string& script_text, const std::vector<std::u16string>& arguments = {}) {
    Write("Users/User/AppData/Local/Temp/_hrmf_001_4660.bat", script_text);
    BatchInterpreter interpreter(out_, errors_);
    return interpreter.RunBatchFile(kScript, arguments);
  }

  static constexpr const char16_t* kScript = u"C:\\Users\\User\\AppData\\Local\\Temp\\_hrmf_001_4660.bat";
  static constexpr const char* kTarget = "C:\\Users\\User\\AppData\\Local\\Temp\\PDF Parvantel 9\\module.msi";
  static constexpr const char* kFolder = "C:\\Users\\User\\AppData\\Local\\Temp\\PDF Parvantel 9";
  std::ostringstream out_, errors_;
};

TEST_F(BatchInterpreterTest, FileScriptRemovesTheFileAndItsFolder) {
  const auto start = clock::TickCount();
  EXPECT_EQ(RunScript(FileScript("_hrmf_001_4660.bat", kTarget, kFolder)), 0);
  EXPECT_FALSE(Exists("Users/User/AppData/Local/Temp/PDF Parvantel 9"));
  // 2000 ms is the single "timeout 2" at 1000 ms a second; one retry round would add a further
  // 5000 ms.
  EXPECT_EQ(clock::TickCount() - start, 2000u) << "one wait of 2 s, no retry";
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(BatchInterpreterTest, FileScriptRetriesUntilTheFileIsReleased) {
  // The handle shares only reading, so the script's del fails while it is open and the file stays
  // until CloseHandle.
  const HANDLE held = CreateFileW(u"C:\\Users\\User\\AppData\\Local\\Temp\\PDF Parvantel 9\\module.msi", GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto start = clock::TickCount();
  int result = -1;
  std::thread script([&] { result = RunScript(FileScript("_hrmf_001_4660.bat", kTarget, kFolder)); });
  // Let the script go round a few times (2 s, then 5 s per round).
  while (clock::TickCount() - start < 2000 + 3 * 5000) std::this_thread::yield();
  EXPECT_TRUE(Exists("Users/User/AppData/Local/Temp/PDF Parvantel 9/module.msi"));
  CloseHandle(held);
  script.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(Exists("Users/User/AppData/Local/Temp/PDF Parvantel 9"));
  // Each failed del while the handle was open reports a sharing violation on the error stream.
  EXPECT_NE(errors_.str().find("being used by another process"), std::string::npos);
}

TEST_F(BatchInterpreterTest, FolderScriptWaitsUntilTheFolderIsEmpty) {
  int result = -1;
  const auto start = clock::TickCount();
  std::thread script([&] { result = RunScript(FolderScript("_hrmd_002_17.bat", kFolder)); });
  while (clock::TickCount() - start < 2000 + 2 * 5000) std::this_thread::yield();
  EXPECT_TRUE(Exists("Users/User/AppData/Local/Temp/PDF Parvantel 9"));
  // Deletes the file straight through std::filesystem, so the script's next rmdir finds the folder
  // empty and the loop ends.
  std::filesystem::remove(MachineRoot() / "c/Users/User/AppData/Local/Temp/PDF Parvantel 9/module.msi");
  script.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(Exists("Users/User/AppData/Local/Temp/PDF Parvantel 9"));
}

// Each row gives a script, its %1 %2 arguments, the expected exit code, the error text and whether
// module.msi survives. For example, "exit /b 4" stops before "exit 5"; an unknown command sets
// errorlevel 9009; a goto to a missing label ends with 0; labels match in any case and with a
// leading colon.
TEST_F(BatchInterpreterTest, Commands) {
  ::setenv("PV_TEST_FOLDER", "PDF Parvantel 9", 1);
  const struct {
    const char* script;
    std::vector<std::u16string> arguments;
    int exit_code;
    const char* errors;
    bool target_left;
  } cases[] = {
      {"exit 3", {}, 3, "", true},
      {"exit /b 4\r\nexit 5", {}, 4, "", true},
      {"@echo off\r\nif not exist \"C:\\none\" exit 7\r\nexit 1", {}, 7, "", true},
      {"bogus arg\r\nif errorlevel 9009 exit 8", {}, 8,
       "'bogus' is not recognized as an internal or external command,\noperable program or batch file.\n", true},
      {"goto Nowhere\r\nexit 2", {}, 0, "The system cannot find the batch label specified - Nowhere\n", true},
      {"GOTO :end\r\nexit 2\r\n:END\r\nexit 6", {}, 6, "", true},
      {"timeout /t x", {}, 1, "ERROR: Invalid value for timeout (/T) specified. Valid range is 0 to 99999.\n", true},
      {"del \"%1\"\r\nexit %2", {u"C:\\Users\\User\\AppData\\Local\\Temp\\PDF Parvantel 9\\module.msi", u"9"}, 9, "", false},
      {"del \"C:\\Users\\User\\AppData\\Local\\Temp\\%PV_TEST_FOLDER%\\module.msi\"", {}, 0, "", false},
      {"del C:\\Users\\User\\missing.txt", {}, 0, "Could Not Find C:\\Users\\User\\missing.txt\n", true},
      {"rmdir \"C:\\Users\\User\\AppData\\Local\\Temp\\PDF Parvantel 9\"", {}, 2, "The directory is not empty.\n", true},
      {"rd /s /q C:\\Users", {}, 1, "rmdir /S is not available in this command interpreter.\n", true},
  };
  // Each case gets a new target file and an empty error stream, so no case depends on the one
  // before it.
  for (const auto& test : cases) {
    Write("Users/User/AppData/Local/Temp/PDF Parvantel 9/module.msi", "msi");
    errors_.str("");
    EXPECT_EQ(RunScript(test.script, test.arguments), test.exit_code) << test.script;
    EXPECT_EQ(errors_.str(), test.errors) << test.script;
    EXPECT_EQ(Exists("Users/User/AppData/Local/Temp/PDF Parvantel 9/module.msi"), test.target_left) << test.script;
  }
  ::unsetenv("PV_TEST_FOLDER");
}

TEST(CommandLine, TextAfterTheRunSwitch) {
  using Arguments = std::vector<std::u16string>;
  // CommandText returns the text after the /c switch, in any letter case, with any earlier switch
  // such as /D skipped. The arguments after it are joined with single blanks, so a path split at a
  // blank comes back whole. Text attached to the switch itself, as in "/cexit", starts the
  // command. Without the switch the result is nullopt.
  EXPECT_EQ(CommandText(Arguments{u"/c", u"C:\\Temp\\x.bat"}), u"C:\\Temp\\x.bat");
  EXPECT_EQ(CommandText(Arguments{u"/D", u"/C", u"C:\\Users\\Jo", u"Ann\\x.bat"}), u"C:\\Users\\Jo Ann\\x.bat");
  EXPECT_EQ(CommandText(Arguments{u"/cexit", u"3"}), u"exit 3");
  EXPECT_EQ(CommandText(Arguments{}), std::nullopt);
  EXPECT_EQ(CommandText(Arguments{u"script.bat"}), std::nullopt);
}

}  // namespace
}  // namespace pv::platform
