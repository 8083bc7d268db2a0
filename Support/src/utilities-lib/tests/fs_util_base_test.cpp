/*
 * Tests DeleteFolderEx on a provisioned machine running on a virtual clock. One test removes a
 * free tree directly. The others check the fallback: a path that cannot be removed produces
 * warnings and force-removing cmd scripts in the temp folder, and those scripts later remove a
 * held file and its folder. Each test reads the warnings back through LogCounter and takes the
 * script path from the message. TearDown waits until no cmd.exe is left, so that no script
 * outlives its test.
 */
#include "Support/src/utilities-lib/fs_util_base.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "Support/src/utilities-lib/process_lookup.h"
#include "Support/src/utilities-lib/proc_util.h"
#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "tests/support/log_counter.h"

namespace {

namespace fs = std::filesystem;
using pv::testing::LogCounter;

constexpr char16_t kFolder[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\PDF Parvantel 9 Setup";
constexpr char16_t kLocked[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\PDF Parvantel 9 Setup\\module.msi";

class FsUtilBaseTest : public pv::testing::ProvisionedMachineTest {
 protected:
  // The environment variable reaches the script processes, while UseVirtualClock covers this
  // process. Both are undone in TearDown in reverse order.
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    // The scripts' own processes run on a virtual clock too, so their pauses cost nothing.
    ::setenv("PV_VIRTUAL_CLOCK", "1", 1);
    pv::platform::clock::UseVirtualClock(true);
    logger_.emplace(u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
    // Cleared here and again in TearDown, so Problems only holds what the current test logged.
    LogCounter::Instance().Reset();
  }
  void TearDown() override {
    EXPECT_TRUE(Eventually([] { return GetProcessIdsByName(u"cmd.exe").empty(); })) << "every script ends";
    logger_.reset();
    LogCounter::Instance().Reset();
    pv::platform::clock::UseVirtualClock(false);
    ::unsetenv("PV_VIRTUAL_CLOCK");
  }

  // Maps a Windows path to its host path. The optional is dereferenced unchecked, so every path
  // used must lie on the provisioned machine.
  static fs::path Linux(const std::u16string& path) { return *pv::platform::ToLinuxPath(path); }

  static void Write(const std::u16string& path, const std::string& text) {
    fs::create_directories(Linux(path).parent_path());
    std::ofstream(Linux(path), std::ios::binary) << text;
  }

  // Reads the whole file as bytes. A file that is missing reads as "".
  static std::string Read(const std::u16string& path) {
    std::ifstream in(Linux(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Polls in real time, for the scripts run as separate processes.
  static bool Eventually(const std::function<bool()>& done) {
    // The deadline is 30 s of real time, checked every 20 ms. Returns false if the condition never
    // holds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  std::optional<Log::Testing::ScopedTestLogger> logger_;
};

TEST_F(FsUtilBaseTest, ATreeThatCanGoIsRemovedWithoutScripts) {
  Write(std::u16string(kFolder) + u"\\a.txt", "a");
  Write(std::u16string(kFolder) + u"\\.hidden", "h");
  Write(std::u16string(kFolder) + u"\\sub\\deeper\\b.txt", "b");
  fs::create_directories(Linux(std::u16string(kFolder) + u"\\empty"));
  DeleteFolderEx(kFolder);
  EXPECT_FALSE(fs::exists(Linux(kFolder)));
  EXPECT_TRUE(LogCounter::Instance().Problems().empty());
  // The parent Temp folder must survive, which shows that removal stops at the given folder.
  EXPECT_TRUE(fs::exists(Linux(u"C:\\Users\\User\\AppData\\Local\\Temp"))) << "never above the folder";
}

TEST_F(FsUtilBaseTest, AHeldFileIsRemovedByItsScriptOnceReleased) {
  Write(kLocked, "msi");
  Write(std::u16string(kFolder) + u"\\free.txt", "free");
  // Shares only reading, so deleting the file fails with 32, the sharing violation that the first
  // warning reports.
  const HANDLE held = CreateFileW(kLocked, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  DeleteFolderEx(kFolder);
  EXPECT_FALSE(fs::exists(Linux(std::u16string(kFolder) + u"\\free.txt")));
  EXPECT_TRUE(fs::exists(Linux(kLocked)));

  const auto problems = LogCounter::Instance().Problems();
  // Six warnings in two groups of three: the failure, the force-removing note and the script
  // start, first for the held file and then for its folder. The folder still holds the file and
  // fails with 145.
  ASSERT_EQ(problems.size(), 6u);
  const std::u16string temp = GetTempDirectory();
  auto endsWith = [&](std::size_t i, const std::string& function, const std::string& message) {
    EXPECT_TRUE(problems[i].starts_with("warning: [util][fs_util_base:")) << problems[i];
    EXPECT_TRUE(problems[i].ends_with("[" + function + "]: " + message)) << problems[i] << "\nexpected " << message;
  };
  const std::string locked = pv::platform::ToUtf8(kLocked);
  const std::string folder = pv::platform::ToUtf8(kFolder);
  endsWith(0, "DeleteFolderEx",
           "Failed to remove " + locked +
               ". Error:32 (The process cannot access the file because it is being used by another process.). "
               "Go to force removing ...");
  endsWith(1, "_ForceRemoveFile", "force-removing file: " + locked);
  ASSERT_NE(problems[2].find("[_ForceRemoveFile]: Start force-removing script: " + pv::platform::ToUtf8(temp) + "_hrmf_"),
            std::string::npos)
      << problems[2];
  const std::string filePrefix = "Start force-removing script: ";
  // The script's full path is whatever follows the prefix in the third warning.
  const std::u16string fileScript =
      pv::platform::ToUtf16(problems[2].substr(problems[2].find(filePrefix) + filePrefix.size()));
  endsWith(3, "DeleteFolderEx", "Failed to remove " + folder + ". Error:145 (The directory is not empty.). Go to force removing ...");
  endsWith(4, "_ForceRemoveDir", "force-removing dir: " + folder);
  EXPECT_NE(problems[5].find("[_ForceRemoveDir]: Start force-removing script: " + pv::platform::ToUtf8(temp) + "_hrmd_"),
            std::string::npos)
      << problems[5];

  // The name the script states in its first line is its path relative to the temp folder.
  const std::string scriptName = pv::platform::ToUtf8(fileScript.substr(temp.size()));
  EXPECT_EQ(Read(fileScript),
            "rem the script " + scriptName + " will be removed after reboot \r\r\n\r\r\ntimeout 2 \r\r\n"
            ":RepeatRemove \r\r\nif exist \"" + locked + "\" del \"" + locked + "\" \r\r\n"
            "if exist \"" + locked + "\" timeout 5 \r\r\nif exist \"" + locked + "\" goto RepeatRemove \r\r\n"
            "rmdir \"" + folder + "\" \r\r\nexit");

  // A real pause, during which the script must keep looping because the handle is still open.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(fs::exists(Linux(kLocked))) << "kept while held";
  CloseHandle(held);
  // After the handle closes, the file script's loop deletes the file, and its closing rmdir
  // removes the folder.
  EXPECT_TRUE(Eventually([&] { return !fs::exists(Linux(kFolder)); })) << "the file and then its folder go";
  EXPECT_TRUE(fs::exists(Linux(fileScript))) << "the script itself stays until the restart";
}

// A path that is missing fails with error 2 and produces only the folder's three warnings. Its
// script guards rmdir with "if exist", so it ends at once.
TEST_F(FsUtilBaseTest, AFolderThatIsNotThereGetsAScriptThatEndsAtOnce) {
  const std::u16string missing = std::u16string(kFolder) + u"\\gone";
  fs::create_directories(Linux(kFolder));
  DeleteFolderEx(missing);
  const auto problems = LogCounter::Instance().Problems();
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_TRUE(problems[0].ends_with("[DeleteFolderEx]: Failed to remove " + pv::platform::ToUtf8(missing) +
                                    ". Error:2 (The system cannot find the file specified.). Go to force removing ..."))
      << problems[0];
  EXPECT_TRUE(problems[1].ends_with("[_ForceRemoveDir]: force-removing dir: " + pv::platform::ToUtf8(missing)));
  const std::string prefix = "Start force-removing script: ";
  const std::u16string script = pv::platform::ToUtf16(problems[2].substr(problems[2].find(prefix) + prefix.size()));
  EXPECT_TRUE(Read(script).starts_with("rem the script " + pv::platform::ToUtf8(script.substr(GetTempDirectory().size())) +
                                       " will be removed after reboot \r\r\n"));
  EXPECT_NE(Read(script).find("if exist \"" + pv::platform::ToUtf8(missing) + "\" rmdir \""), std::string::npos);
}

}  // namespace
