/*
 * Provisions a machine root, copies the test child program into it at Windows paths, starts copies
 * with CreateProcessW and reads the report file each child writes under the root. Start records
 * every process it actually launched in started_. TearDown kills, waits for and closes each
 * recorded process, so a test may leave children running. TearDown also turns the virtual clock
 * off, so a test that turns it on needs no cleanup of its own.
 */
#include "platform/kernel32/tests/process_test_support.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/kernel32/provision_processes.h"
#include "platform/machine/clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"

namespace pv::testing {

void ProcessTest::SetUp() {
  platform::ProvisionMachineFolders(MachineRoot());
  platform::ProvisionProcesses(MachineRoot(), {});
}

void ProcessTest::TearDown() {
  for (const auto& process : started_) {
    // The infinite wait after termination makes sure the child has ended before its handles are
    // closed.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  platform::clock::UseVirtualClock(false);
}

void ProcessTest::InstallChild(const std::u16string& windows_path) {
  const auto path = platform::ToLinuxPath(windows_path);
  ASSERT_TRUE(path);
  std::filesystem::create_directories(path->parent_path());
  // A copy, not a link: a running image is locked by its own file.
  std::filesystem::copy_file(PV_PROCESS_TEST_CHILD, *path);
}

PROCESS_INFORMATION ProcessTest::Start(const std::u16string& command_line) {
  // CreateProcessW may write into its command-line buffer, so a mutable copy is passed instead of
  // the caller's string.
  std::u16string writable = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  EXPECT_EQ(started, TRUE) << "error " << GetLastError();
  // Only processes that started are recorded. On failure the zeroed PROCESS_INFORMATION is still
  // returned, and TearDown has nothing to close for it.
  if (started) started_.push_back(process);
  return process;
}

std::string ProcessTest::ChildReport(DWORD pid) {
  const auto file = MachineRoot() / ("child-" + std::to_string(pid) + ".txt");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls every 5 ms for up to 20 seconds. If the file never appears, the stream fails to open and
  // the function returns an empty string, so a caller comparing against a report fails instead of
  // hanging.
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream stream(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

DWORD ProcessTest::Finish(const PROCESS_INFORMATION& process) {
  EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0xDEADBEEF;
  EXPECT_EQ(GetExitCodeProcess(process.hProcess, &code), TRUE);
  return code;
}

}  // namespace pv::testing
