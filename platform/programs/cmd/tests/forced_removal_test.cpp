// The cmd.exe stand-in as the installer uses it: a separate process running a removal
// script while the installer process still holds the file.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/provision_file_system.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

// The parent's environment, copied into the child's after the virtual-clock variable.
extern char** environ;

namespace pv::platform {
namespace {

class ForcedRemovalTest : public pv::testing::MachineRootTest {
 protected:
  // Provisions the folders and the file system, creates the target and its folder under Temp, and
  // writes the same CR CR LF removal script that the installer writes.
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    ProvisionFileSystem(MachineRoot(), {});
    temp_ = MachineRoot() / "c/Users/User/AppData/Local/Temp";
    std::filesystem::create_directories(temp_ / "PDF_Parvantel_9_Installer");
    std::ofstream(temp_ / "PDF_Parvantel_9_Installer/module.msi") << "msi";
    const std::string target = "C:\\Users\\User\\AppData\\Local\\Temp\\PDF_Parvantel_9_Installer\\module.msi";
    const std::string folder = "C:\\Users\\User\\AppData\\Local\\Temp\\PDF_Parvantel_9_Installer";
    // Binary mode keeps the CR CR LF bytes as written.
    std::ofstream(temp_ / "_hrmf_001_4660.bat", std::ios::binary)
        << "rem the script _hrmf_001_4660.bat will be removed after reboot \r\r\n\r\r\ntimeout 2 \r\r\n"
        << ":RepeatRemove \r\r\nif exist \"" << target << "\" del \"" << target << "\" \r\r\n"
        << "if exist \"" << target << "\" timeout 5 \r\r\nif exist \"" << target << "\" goto RepeatRemove \r\r\n"
        << "rmdir \"" << folder << "\" \r\r\nexit";
  }

  // Starts C:\Windows\System32\cmd.exe /c <script> on a virtual clock, its messages dropped.
  pid_t StartCmd() {
    // The host path of cmd.exe inside the machine root; posix_spawn runs it by that path, with no
    // PATH search.
    const std::string program = (MachineRoot() / "c/Windows/System32/cmd.exe").string();
    // PV_VIRTUAL_CLOCK=1 comes first and the inherited entries follow, so the child runs the
    // script's timeouts on a virtual clock.
    std::vector<std::string> environment = {"PV_VIRTUAL_CLOCK=1"};
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string script = "C:\\Users\\User\\AppData\\Local\\Temp\\_hrmf_001_4660.bat";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("/c"), script.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // The exit code of a process, or -1 when it does not end within `limit` (then it is
  // killed, unless `end_it` is false).
  static int WaitForExit(pid_t pid, std::chrono::milliseconds limit, bool end_it = true) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      // Polls without blocking every 20 ms; a process that ended other than through exit, for
      // example by a signal, gives -2.
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SIGKILL, then a blocking waitpid to reap the process so it does not linger after the test.
    if (end_it) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    return -1;
  }

  std::filesystem::path temp_;
};

TEST_F(ForcedRemovalTest, ScriptRemovesTheFileOnceTheHolderReleasesIt) {
  ASSERT_TRUE(std::filesystem::exists(MachineRoot() / "c/Windows/SysWOW64/cmd.exe"));
  // The handle is held by the test process while the script runs in another one; with read-only
  // sharing, the child's del keeps failing until the handle is closed.
  const HANDLE held = CreateFileW(u"C:\\Users\\User\\AppData\\Local\\Temp\\PDF_Parvantel_9_Installer\\module.msi",
                                  GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const pid_t cmd = StartCmd();
  // A 500 ms real-time wait that leaves the process running, so the second wait can still collect
  // its exit code.
  EXPECT_EQ(WaitForExit(cmd, std::chrono::milliseconds(500), false), -1) << "still retrying while the file is held";
  EXPECT_TRUE(std::filesystem::exists(temp_ / "PDF_Parvantel_9_Installer/module.msi"));
  CloseHandle(held);
  // Once the handle is closed, the next retry round deletes the file, rmdir removes the now-empty
  // folder, and "exit" gives 0.
  EXPECT_EQ(WaitForExit(cmd, std::chrono::seconds(20)), 0);
  EXPECT_FALSE(std::filesystem::exists(temp_ / "PDF_Parvantel_9_Installer")) << "file and then its folder removed";
}

}  // namespace
}  // namespace pv::platform
