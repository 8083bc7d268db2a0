/*
 * Tests the emulated file layer's share rules. A handle held open with given access and share
 * flags decides whether a delete, copy, rename or second open of the same file succeeds, and a
 * refused call must leave the content untouched. RunningImageTest spawns a copy of /bin/sleep from
 * the machine's C: tree and registers it with RegisterRunningImage. The running image must then
 * refuse deletion and overwriting while still allowing reads and renames, and it must be unlocked
 * once the process has ended, even before the process is reaped.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/kernel32/open_files.h"
#include "platform/kernel32/tests/file_test_support.h"

// posix_spawn passes this on, so the spawned program inherits the test's environment.
extern char** environ;

namespace pv::platform {
namespace {

class OpenFilesTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    WriteFile("Data/held.txt", "held");
    WriteFile("Data/source.txt", "source");
  }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST_F(OpenFilesTest, ShareModesDecideWhatOthersMayDo) {
  // Each case gives the access and share flags of the held handle, the call made while that handle
  // is open, and the expected error, where 0 means the call succeeds.
  const struct {
    const char* what;
    DWORD access, share;  // how the file is held open
    std::function<BOOL()> call;
    DWORD expected;  // 0: allowed
  } cases[] = {
      {"delete while open without delete sharing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
       [] { return DeleteFileW(u"C:\\Data\\held.txt"); }, ERROR_SHARING_VIOLATION},
      {"delete while open with delete sharing", GENERIC_READ, kShareAll, [] { return DeleteFileW(u"C:\\Data\\held.txt"); }, 0},
      {"read while open for writing without read sharing", GENERIC_WRITE, 0,
       [] { return CopyFileW(u"C:\\Data\\held.txt", u"C:\\Data\\copy.txt", FALSE); }, ERROR_SHARING_VIOLATION},
      {"read while open for reading with read sharing", GENERIC_READ, FILE_SHARE_READ,
       [] { return CopyFileW(u"C:\\Data\\held.txt", u"C:\\Data\\copy.txt", FALSE); }, 0},
      {"read while open for writing with read sharing", GENERIC_WRITE, FILE_SHARE_READ,
       [] { return CopyFileW(u"C:\\Data\\held.txt", u"C:\\Data\\copy.txt", FALSE); }, ERROR_SHARING_VIOLATION},
      {"copy over a file open for reading", GENERIC_READ, kShareAll,
       [] { return CopyFileW(u"C:\\Data\\source.txt", u"C:\\Data\\held.txt", FALSE); }, ERROR_SHARING_VIOLATION},
      {"rename while open without delete sharing", GENERIC_READ, FILE_SHARE_READ,
       [] { return MoveFileExW(u"C:\\Data\\held.txt", u"C:\\Data\\renamed.txt", 0); }, ERROR_SHARING_VIOLATION},
      {"second open for writing", GENERIC_READ, FILE_SHARE_READ,
       [] {
         // The second open asks for write access; the lambda turns the handle into a BOOL and
         // closes it on success so that no extra handle outlives the case.
         const HANDLE second = CreateFileW(u"C:\\Data\\held.txt", GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
         if (second == INVALID_HANDLE_VALUE) return FALSE;
         CloseHandle(second);
         return TRUE;
       },
       ERROR_SHARING_VIOLATION},
      {"truncate while open for reading", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
       [] { return static_cast<BOOL>(CreateFileW(u"C:\\Data\\held.txt", GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, 0,
                                                 nullptr) != INVALID_HANDLE_VALUE); },
       ERROR_SHARING_VIOLATION},
  };
  for (const auto& test : cases) {
    // Rewritten for each case because some cases delete or overwrite held.txt.
    WriteFile("Data/held.txt", "held");
    const HANDLE held = CreateFileW(u"C:\\Data\\held.txt", test.access, test.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << test.what;
    // Expects success exactly when `expected` is 0, with `expected` as the error code.
    EXPECT_EQ(Call(test.call), (Outcome{test.expected == 0, test.expected})) << test.what;
    // A refused copy or truncate must not have changed the held file.
    if (test.expected != 0) {
      EXPECT_EQ(ReadFile("Data/held.txt"), "held") << test.what;
    }
    CloseHandle(held);
  }
  // Closed, the file is free again.
  WriteFile("Data/held.txt", "held");
  // Share mode 0 allows nothing to anyone else, so the delete fails until the handle is closed.
  const HANDLE held = CreateFileW(u"C:\\Data\\held.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(DeleteFileW(u"C:\\Data\\held.txt"));
  CloseHandle(held);
  EXPECT_TRUE(DeleteFileW(u"C:\\Data\\held.txt"));
}

// A running program: a copy of sleep(1) started from the machine root and registered as
// the process layer registers the programs it starts.
class RunningImageTest : public OpenFilesTest {
 protected:
  // Spawns the copied sleep with argument 30, so the process outlives the test unless it is
  // killed.
  void SetUp() override {
    OpenFilesTest::SetUp();
    image_ = OnC("Program Files (x86)/PDF Parvantel 9/parvantel.exe");
    std::filesystem::create_directories(image_.parent_path());
    std::filesystem::copy_file("/bin/sleep", image_);
    const std::string path = image_.string();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  void TearDown() override {
    // pid_ 0 means there is no process left to kill or reap.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  std::filesystem::path image_;
  pid_t pid_ = 0;
};

TEST_F(RunningImageTest, IsLockedWhileItsProcessLives) {
  ASSERT_TRUE(RegisterRunningImage(image_, pid_));
  const char16_t* image = u"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe";
  // Deleting a running image gives ERROR_ACCESS_DENIED, not a sharing violation; overwriting it is
  // refused, while reading it for a copy is allowed.
  EXPECT_EQ(Call([&] { return DeleteFileW(image); }), (Outcome{FALSE, ERROR_ACCESS_DENIED}));
  EXPECT_EQ(Call([&] { return CopyFileW(u"C:\\Data\\source.txt", image, FALSE); }), (Outcome{FALSE, ERROR_SHARING_VIOLATION}));
  EXPECT_EQ(Call([&] { return CopyFileW(image, u"C:\\Data\\copy.exe", TRUE); }), (Outcome{TRUE, 0}));
  // A running image may be renamed; the lock moves with the file.
  const char16_t* renamed = u"C:\\Program Files (x86)\\PDF Parvantel 9\\old.exe";
  EXPECT_EQ(Call([&] { return MoveFileExW(image, renamed, 0); }), (Outcome{TRUE, 0}));
  EXPECT_EQ(Call([&] { return DeleteFileW(renamed); }), (Outcome{FALSE, ERROR_ACCESS_DENIED}));

  // Ended (even before its parent reaps it), the process no longer holds the file.
  ::kill(pid_, SIGKILL);
  // Polls until the process is gone or a zombie. The third word of /proc/<pid>/stat is the state,
  // and kill(pid, 0) still succeeds for a zombie, so the "Z" check ends the loop while TearDown is
  // left to reap the process.
  while (::kill(pid_, 0) == 0 && std::filesystem::exists("/proc/" + std::to_string(pid_) + "/stat")) {
    std::string state;
    std::ifstream("/proc/" + std::to_string(pid_) + "/stat") >> state >> state >> state;
    if (state == "Z") break;
  }
  EXPECT_EQ(Call([&] { return DeleteFileW(renamed); }), (Outcome{TRUE, 0}));
}

TEST_F(RunningImageTest, RegistrationNeedsTheFileAndAProcess) {
  EXPECT_FALSE(RegisterRunningImage(OnC("Data/missing.exe"), pid_));
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // The process was reaped here, so registration fails. pid_ is cleared so that TearDown does not
  // signal a pid that may have been reused.
  EXPECT_FALSE(RegisterRunningImage(image_, pid_));
  pid_ = 0;
}

}  // namespace
}  // namespace pv::platform
