#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kernel32/tests/file_test_support.h"
#include "platform/kernel32/fs_redirection.h"

namespace pv::platform {
namespace {

// Which copy of a System32 file a path reaches: each folder holds a file naming itself.
class FsRedirectionTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    for (const char* folder : {"System32", "SysWOW64"}) {
      WriteFile(std::string("Windows/") + folder + "/which.txt", folder);
      WriteFile(std::string("Windows/") + folder + "/drivers/etc/hosts", folder);
    }
  }

  // The folder whose file a Windows path reaches, read through CopyFileW.
  std::string Reached(const char16_t* path) {
    if (!CopyFileW(path, u"C:\\Windows\\Temp\\reached.txt", FALSE)) return "error " + std::to_string(GetLastError());
    return ReadFile("Windows/Temp/reached.txt");
  }
};

class Wow64Process : public FsRedirectionTest {};

TEST_F(Wow64Process, System32IsRedirectedUnlessTurnedOff) {
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\which.txt"), "SysWOW64");
  EXPECT_EQ(Reached(u"c:\\windows\\system32\\WHICH.TXT"), "SysWOW64");
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\drivers\\etc\\hosts"), "System32") << "exempt folder";
  EXPECT_EQ(Reached(u"C:\\Windows\\Sysnative\\which.txt"), "System32");
  EXPECT_EQ(Reached(u"C:\\Windows\\SysWOW64\\which.txt"), "SysWOW64");

  PVOID old_value = nullptr;
  ASSERT_TRUE(Wow64DisableWow64FsRedirection(&old_value));
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\which.txt"), "System32");
  // Redirection belongs to the thread: another thread still gets SysWOW64.
  std::string other_thread;
  std::thread([&] { other_thread = Reached(u"C:\\Windows\\System32\\which.txt"); }).join();
  EXPECT_EQ(other_thread, "SysWOW64");

  PVOID nested = nullptr;
  ASSERT_TRUE(Wow64DisableWow64FsRedirection(&nested));
  ASSERT_TRUE(Wow64RevertWow64FsRedirection(nested));
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\which.txt"), "System32") << "reverting the inner call keeps it off";
  ASSERT_TRUE(Wow64RevertWow64FsRedirection(old_value));
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\which.txt"), "SysWOW64");

  EXPECT_FALSE(Wow64DisableWow64FsRedirection(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

class NativeProcess : public FsRedirectionTest {
 protected:
  MachineProfile Profile() const override {
    MachineProfile profile;
    profile.process_32bit = false;
    return profile;
  }
};

TEST_F(NativeProcess, SeesSystem32AsItIs) {
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\which.txt"), "System32");
  EXPECT_EQ(Reached(u"C:\\Windows\\Sysnative\\which.txt"), "error 3");
  PVOID old_value = nullptr;
  EXPECT_FALSE(Wow64DisableWow64FsRedirection(&old_value));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

TEST_F(Wow64Process, ProcessLayerCanStartA64BitProgram) {
  ::setenv(kProcessBitnessVariable, "64", 1);
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\which.txt"), "System32");
  ::setenv(kProcessBitnessVariable, "32", 1);
  EXPECT_EQ(Reached(u"C:\\Windows\\System32\\which.txt"), "SysWOW64");
  ::unsetenv(kProcessBitnessVariable);
}

}  // namespace
}  // namespace pv::platform
