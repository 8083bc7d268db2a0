/*
 * Tests process creation and the process functions by running a helper child program installed at
 * Windows paths through the ProcessTest fixture. Most tests start the child with a command line
 * that tells it what to do. They read what the child reports (its command line, arguments, bitness
 * or a wait result) through ChildReport, then collect its exit code with Finish. The cases cover
 * command-line parsing, image lookup, failure codes, waits on the machine clock, termination,
 * handle access rights, sessions and batch files. The last test runs with no machine root
 * configured.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/psapi.h"
#include "platform/kernel32/process_table.h"
#include "platform/kernel32/tests/process_test_support.h"
#include "platform/machine/clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"

namespace pv::testing {
namespace {

constexpr char16_t kChild[] = u"C:\\Program Files\\PV Test\\child.exe";

// Splits report text at each '\n'. Text after the last newline is dropped, so a report's last line
// counts only if it ends with a newline, and an empty string gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

std::string Utf8(const std::u16string& text) { return platform::ToUtf8(text); }

// Returns CreateProcessW's own result so callers can check failures. The line is copied first
// because CreateProcessW takes a writable buffer.
BOOL TryStart(const std::u16string& command_line, PROCESS_INFORMATION& process) {
  std::u16string writable = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process);
}

using CreateProcessTest = ProcessTest;

TEST_F(CreateProcessTest, ChildSeesItsExactCommandLineAndItsArguments) {
  InstallChild(kChild);
  const std::u16string line =
      u"\"C:\\Program Files\\PV Test\\child.exe\" report \"a b\"  c\\\\\\\"d \"\" /log=\"C:\\x y\\z.txt\" tail\\";
  const auto process = Start(line);
  const auto report = Lines(ChildReport(process.dwProcessId));
  // The child echoes the whole line first, then each argument. Three backslashes before a quote
  // give one backslash and a literal quote, so c\\\"d arrives as c\"d. The pair "" gives an empty
  // argument, and a trailing backslash with no quote after it stays as it is.
  const std::vector<std::string> expected = {Utf8(line), "report", "a b", "c\\\"d", "", "/log=C:\\x y\\z.txt",
                                             "tail\\"};
  EXPECT_EQ(report, expected);
  EXPECT_EQ(Finish(process), 0u);
}

TEST_F(CreateProcessTest, UnquotedPathWithBlanksIsTriedPrefixByPrefix) {
  const std::u16string copy = u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\PDF_Parvantel_9_Installer.exe";
  InstallChild(copy);
  // With no quotes, each blank ends a candidate program path, tried shortest first. Only the full
  // path exists at this point, so the full path is the image that runs.
  const auto process = Start(copy + u" /CleanupTempFolder");
  // The program gets the line unchanged; its arguments split as a Windows program's would.
  const std::vector<std::string> expected = {Utf8(copy) + " /CleanupTempFolder", "Parvantel",
                                             "9\\Installation\\PDF_Parvantel_9_Installer.exe", "/CleanupTempFolder"};
  // The child's arguments still split at every blank, so the words of the path arrive as separate
  // arguments after the program name.
  EXPECT_EQ(Lines(ChildReport(process.dwProcessId)), expected);
  Finish(process);
  // The process table keeps the image that was actually chosen, which is how the test tells the
  // two starts apart.
  EXPECT_EQ(platform::ProcessTable(MachineRoot()).Find(process.dwProcessId)->image_path, copy);

  // A file at an earlier prefix ("C:\ProgramData\PDF" + ".exe") wins, as on Windows.
  InstallChild(u"C:\\ProgramData\\PDF.exe");
  const auto decoy = Start(copy + u" /CleanupTempFolder");
  Finish(decoy);
  EXPECT_EQ(platform::ProcessTable(MachineRoot()).Find(decoy.dwProcessId)->image_path, u"C:\\ProgramData\\PDF.exe");
}

// A name without an extension gets .exe, a bare name is found in System32, and letter case and
// forward slashes do not matter. Each form must run the child and return the exit code it asked
// for.
TEST_F(CreateProcessTest, ExeIsAddedAndSystemFoldersAreSearched) {
  InstallChild(kChild);
  InstallChild(u"C:\\Windows\\System32\\pvchild.exe");
  for (const std::u16string line : {u"\"C:\\Program Files\\PV Test\\child\" exit 5", u"pvchild exit 5",
                                    u"PVCHILD.EXE exit 5", u"\"c:/program files/pv test/CHILD.exe\" exit 5"}) {
    PROCESS_INFORMATION process{};
    ASSERT_EQ(TryStart(line, process), TRUE) << Utf8(line) << " error " << GetLastError();
    EXPECT_EQ(Finish(process), 5u) << Utf8(line);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
}

TEST_F(CreateProcessTest, ExitCodesKeepAllTheirBits) {
  InstallChild(kChild);
  // 0x7FFFFFFF checks that wide codes are not cut down to a few low bits. 1603 and 3010 are
  // installer result codes that callers compare against.
  for (const DWORD code : {0u, 1u, 1603u, 3010u, 0x7FFFFFFFu}) {
    const auto process = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" exit " + platform::ToUtf16(std::to_string(code)));
    EXPECT_EQ(Finish(process), code);
  }
}

TEST_F(CreateProcessTest, BadStartsFailWithTheWindowsCode) {
  InstallChild(kChild);
  const auto data = *platform::ToLinuxPath(u"C:\\Program Files\\PV Test\\data.exe");
  // A file of plain text with no execute bit must be refused as ERROR_BAD_EXE_FORMAT, not reported
  // as missing.
  std::ofstream(data) << "not a program";
  ::chmod(data.c_str(), 0644);
  const auto folder = *platform::ToLinuxPath(u"C:\\Program Files\\PV Test\\folder.exe");
  // A folder with an .exe name must count as no file at all.
  std::filesystem::create_directories(folder);

  struct Case {
    std::u16string line;
    DWORD error;
  };
  const Case cases[] = {
      {u"C:\\nothere\\x.exe /a", ERROR_FILE_NOT_FOUND},
      {u"nosuchprogram /a", ERROR_FILE_NOT_FOUND},
      {u"\"C:\\Program Files\\PV Test\\missing.exe\"", ERROR_FILE_NOT_FOUND},
      {u"\"C:\\Program Files\\PV Test\\folder.exe\"", ERROR_FILE_NOT_FOUND},
      {u"D:\\child.exe", ERROR_FILE_NOT_FOUND},
      {u"\"C:\\Program Files\\PV Test\\data.exe\" x", ERROR_BAD_EXE_FORMAT},
      {u"", ERROR_INVALID_PARAMETER},
  };
  for (const auto& test : cases) {
    PROCESS_INFORMATION process{};
    // Cleared first so that a code left by an earlier case cannot make the check pass.
    SetLastError(0);
    EXPECT_EQ(TryStart(test.line, process), FALSE) << Utf8(test.line);
    EXPECT_EQ(GetLastError(), test.error) << Utf8(test.line);
    // On failure, the process handle in PROCESS_INFORMATION must stay empty.
    EXPECT_EQ(process.hProcess, nullptr);
  }

  STARTUPINFOW startup{};
  PROCESS_INFORMATION process{};
  // A null command line and a null PROCESS_INFORMATION are refused as bad parameters. A non-null
  // application name is refused as unsupported, so callers must pass the image inside the command
  // line.
  EXPECT_EQ(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::u16string line = u"\"C:\\Program Files\\PV Test\\child.exe\"";
  EXPECT_EQ(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr),
            FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateProcessW(kChild, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process),
            FALSE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(CreateProcessTest, StillActiveWaitTimeOutOnTheMachineClockAndTerminate) {
  InstallChild(kChild);
  // The virtual clock lets a 60-second wait finish in much less real time; the two checks after
  // the wait measure both clocks.
  platform::clock::UseVirtualClock(true);
  const auto process = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" sleep");
  // Waiting for "ready" makes sure the child is running before the wait starts.
  ASSERT_EQ(ChildReport(process.dwProcessId), "ready");

  const auto real_start = std::chrono::steady_clock::now();
  const auto ticks = platform::clock::TickCount();
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_TIMEOUT);
  EXPECT_GE(platform::clock::TickCount() - ticks, 60000u);
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(30));
  DWORD code = 0;
  EXPECT_EQ(GetExitCodeProcess(process.hProcess, &code), TRUE);
  EXPECT_EQ(code, STILL_ACTIVE);
  // The thread handle follows the process: it is signalled only once the process has ended.
  EXPECT_EQ(WaitForSingleObject(process.hThread, 0), WAIT_TIMEOUT);

  EXPECT_EQ(TerminateProcess(process.hProcess, 42), TRUE);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(process.hThread, 0), WAIT_OBJECT_0);
  EXPECT_EQ(GetExitCodeProcess(process.hProcess, &code), TRUE);
  EXPECT_EQ(code, 42u);
  // An ended process cannot be ended again.
  EXPECT_EQ(TerminateProcess(process.hProcess, 1), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(CreateProcessTest, ARunningImageIsInUseUntilItsProcessEnds) {
  InstallChild(kChild);
  const auto process = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" sleep");
  ASSERT_EQ(ChildReport(process.dwProcessId), "ready");
  // While the image runs, deleting it is denied like a file in use. After the process has ended,
  // the same delete succeeds.
  EXPECT_EQ(DeleteFileW(kChild), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(TerminateProcess(process.hProcess, 0), TRUE);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(DeleteFileW(kChild), TRUE);
}

TEST_F(CreateProcessTest, AProgramsBitnessFollowsWhereItLies) {
  // The default profile is a 64-bit Windows; 32-bit programs live under SysWOW64 and
  // Program Files (x86).
  const struct {
    std::u16string image;
    const char* answer;
  } cases[] = {
      {u"C:\\Program Files\\PV Test\\child.exe", "native"},
      {u"C:\\Program Files (x86)\\PV Test\\child.exe", "wow64"},
      {u"C:\\Windows\\SysWOW64\\pv-child.exe", "wow64"},
  };
  for (const auto& test : cases) {
    InstallChild(test.image);
    // Asked "wow64", the child reports whether it runs native or under wow64, which follows from
    // the folder its image lies in.
    const auto process = Start(u"\"" + test.image + u"\" wow64");
    EXPECT_EQ(ChildReport(process.dwProcessId), test.answer) << Utf8(test.image);
    EXPECT_EQ(Finish(process), 0u);
  }
}

TEST_F(CreateProcessTest, OpenProcessHonoursAccessRights) {
  InstallChild(kChild);
  const auto process = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" sleep");
  ASSERT_EQ(ChildReport(process.dwProcessId), "ready");

  const HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process.dwProcessId);
  ASSERT_NE(query, nullptr);
  WCHAR path[MAX_PATH] = {};
  EXPECT_EQ(K32GetModuleFileNameExW(query, nullptr, path, MAX_PATH), std::u16string_view(kChild).size());
  EXPECT_EQ(std::u16string(path), kChild);
  // A buffer of 8 characters receives 7 characters plus the terminating null, "C:\Prog", and the
  // call returns 7.
  EXPECT_EQ(K32GetModuleFileNameExW(query, nullptr, path, 8), 7u);
  EXPECT_EQ(std::u16string(path), u"C:\\Prog");
  EXPECT_EQ(TerminateProcess(query, 1), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // A terminate-only handle may end the process but may not read its exit code or its image path.
  const HANDLE terminate = OpenProcess(PROCESS_TERMINATE, FALSE, process.dwProcessId);
  ASSERT_NE(terminate, nullptr);
  DWORD code = 0;
  EXPECT_EQ(GetExitCodeProcess(terminate, &code), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(K32GetModuleFileNameExW(terminate, nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(TerminateProcess(terminate, 0), TRUE);
  EXPECT_EQ(Finish(process), 0u);
  CloseHandle(query);
  CloseHandle(terminate);

  // The process is gone, and so is its id.
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, process.dwProcessId), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A value never handed out as a handle is invalid, and TerminateProcess rejects null with the
  // same code.
  EXPECT_EQ(GetExitCodeProcess(reinterpret_cast<HANDLE>(0x7777), &code), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(TerminateProcess(nullptr, 0), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(CreateProcessTest, TheCallingProcessAndSessions) {
  InstallChild(kChild);
  DWORD code = 0;
  // The calling process's pseudo handle reports STILL_ACTIVE, and its image path is the test
  // binary as seen through the Z: drive.
  EXPECT_EQ(GetExitCodeProcess(GetCurrentProcess(), &code), TRUE);
  EXPECT_EQ(code, STILL_ACTIVE);
  WCHAR path[MAX_PATH] = {};
  ASSERT_GT(K32GetModuleFileNameExW(GetCurrentProcess(), nullptr, path, MAX_PATH), 0u);
  EXPECT_TRUE(std::u16string(path).ends_with(u"pv_platform_kernel32_tests"));
  EXPECT_TRUE(std::u16string(path).starts_with(u"Z:\\"));

  // The test can open its own process by id, and that handle stays unsignalled while the test
  // runs.
  const HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
  CloseHandle(self);

  const auto process = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" sleep");
  ASSERT_EQ(ChildReport(process.dwProcessId), "ready");
  DWORD own_session = 0;
  DWORD child_session = 0;
  EXPECT_EQ(ProcessIdToSessionId(GetCurrentProcessId(), &own_session), TRUE);
  EXPECT_EQ(ProcessIdToSessionId(process.dwProcessId, &child_session), TRUE);
  // Both processes are in session 1. A null output pointer and an ended process both fail with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(own_session, 1u);
  EXPECT_EQ(child_session, own_session);
  EXPECT_EQ(ProcessIdToSessionId(process.dwProcessId, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  TerminateProcess(process.hProcess, 0);
  Finish(process);
  EXPECT_EQ(ProcessIdToSessionId(process.dwProcessId, &child_session), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CreateProcessTest, AnotherProcessWaitsForItsParentAndReadsItsExitCode) {
  InstallChild(kChild);
  const auto parent = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" sleep");
  ASSERT_EQ(ChildReport(parent.dwProcessId), "ready");
  // The waiter opens the parent by id, waits on it, then reports the wait result and the parent's
  // exit code. "0 5" is WAIT_OBJECT_0 followed by the 5 passed to TerminateProcess.
  const auto waiter = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" wait-for " +
                            platform::ToUtf16(std::to_string(parent.dwProcessId)));
  // Let the waiter open the process before it ends.
  const auto opened = MachineRoot() / ("child-" + std::to_string(waiter.dwProcessId) + ".opened");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The waiter creates a marker file named after its id once it holds the handle. Polling for that
  // file for up to 20 seconds keeps the parent from ending first, and the test goes on once the
  // deadline passes either way.
  while (!std::filesystem::exists(opened) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(TerminateProcess(parent.hProcess, 5), TRUE);
  EXPECT_EQ(ChildReport(waiter.dwProcessId), "0 5");

  // A parent that has ended already cannot be opened.
  const auto late = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" wait-for " +
                          platform::ToUtf16(std::to_string(parent.dwProcessId)));
  // 87 is ERROR_INVALID_PARAMETER, which OpenProcess gives for an id that no longer exists.
  EXPECT_EQ(ChildReport(late.dwProcessId), "open failed 87");
}

TEST_F(CreateProcessTest, BatchFilesRunThroughTheCommandInterpreter) {
  // The interpreter stand-in here is the child, which reports the line it was given.
  InstallChild(u"C:\\Windows\\System32\\cmd.exe");
  const auto script = *platform::ToLinuxPath(u"C:\\Users\\User\\AppData\\Local\\Temp\\_hrmf_001_4660.bat");
  std::ofstream(script) << "@echo off\r\n";
  const std::u16string line = u"C:\\Users\\User\\AppData\\Local\\Temp\\_hrmf_001_4660.bat";
  PROCESS_INFORMATION process{};
  ASSERT_EQ(TryStart(line, process), TRUE) << GetLastError();
  const auto report = Lines(ChildReport(process.dwProcessId));
  ASSERT_GE(report.size(), 1u);
  // A .bat file is not started directly: the interpreter in System32 runs with /c and the script's
  // path in quotes.
  EXPECT_EQ(report[0], "C:\\Windows\\System32\\cmd.exe /c \"" + Utf8(line) + "\"");
  Finish(process);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

TEST(CreateProcessWithoutMachine, FailsWithoutCrashing) {
  // The root variable is saved and restored at the end, so later tests still find their machine.
  const char* old = std::getenv("PV_MACHINE_ROOT");
  const std::string saved = old ? old : "";
  ::unsetenv("PV_MACHINE_ROOT");
  std::u16string line = u"C:\\Windows\\System32\\cmd.exe /c exit";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION process{};
  EXPECT_EQ(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process),
            FALSE);
  // With no machine root, starting a program fails as a missing path and lookups by id fail. Calls
  // about the calling process itself, and GetCommandLineW, still work.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DWORD session = 0;
  EXPECT_EQ(ProcessIdToSessionId(GetCurrentProcessId(), &session), FALSE);
  DWORD code = 0;
  EXPECT_EQ(GetExitCodeProcess(GetCurrentProcess(), &code), TRUE);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_NE(GetCommandLineW(), nullptr);
  if (old) ::setenv("PV_MACHINE_ROOT", saved.c_str(), 1);
}

}  // namespace
}  // namespace pv::testing
