/*
 * Tests two kernel32 features on a file-test machine. MoveFileExW with MOVEFILE_DELAY_UNTIL_REBOOT
 * records operations for RestartFileOperations instead of performing them, and only in an elevated
 * process. GetDiskFreeSpaceExW reports real host figures until SetDriveSpace fixes them for a
 * drive, and it fails for missing paths and for files.
 */
#include <gtest/gtest.h>

#include "platform/kernel32/disk_space.h"
#include "platform/kernel32/restart_file_operations.h"
#include "platform/kernel32/tests/file_test_support.h"

namespace pv::platform {
namespace {

class RestartOperationsTest : public FileTest {};

TEST_F(RestartOperationsTest, DelayedDeletesAreListedForTheNextRestart) {
  WriteFile("Users/User/AppData/Local/Temp/_hrmf_001_4660.bat");
  EXPECT_EQ(Call([] { return MoveFileExW(u"C:\\Users\\User\\AppData\\Local\\Temp\\_hrmf_001_4660.bat", nullptr,
                                        MOVEFILE_DELAY_UNTIL_REBOOT); }),
            (Outcome{TRUE, 0}));
  // The recorded source becomes "C:\\programdata\\x.logs.zip": forward slashes turn into
  // backslashes and the drive letter is upper-cased, while the rest keeps its case.
  EXPECT_EQ(Call([] { return MoveFileExW(u"c:/programdata/x.logs.zip", u"C:\\ProgramData\\y.zip", MOVEFILE_DELAY_UNTIL_REBOOT); }),
            (Outcome{TRUE, 0}));
  // Combining the delay flag with MOVEFILE_COPY_ALLOWED is rejected, and the call adds nothing to
  // the list.
  EXPECT_EQ(Call([] { return MoveFileExW(u"C:\\a", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED); }),
            (Outcome{FALSE, ERROR_INVALID_PARAMETER}));
  const std::vector<RestartFileOperation> expected = {
      {u"C:\\Users\\User\\AppData\\Local\\Temp\\_hrmf_001_4660.bat", std::nullopt},
      {u"C:\\programdata\\x.logs.zip", u"C:\\ProgramData\\y.zip"},
  };
  // Entries keep call order, and a delete is recorded with no target (nullopt).
  EXPECT_EQ(RestartFileOperations(), expected);
  EXPECT_TRUE(std::filesystem::exists(OnC("Users/User/AppData/Local/Temp/_hrmf_001_4660.bat"))) << "nothing happens now";
}

class UnelevatedProcess : public FileTest {
 protected:
  // Only the elevated flag differs from a default profile, so the refusal below comes from that
  // flag alone.
  MachineProfile Profile() const override {
    MachineProfile profile;
    profile.elevated = false;
    return profile;
  }
};

TEST_F(UnelevatedProcess, CannotQueueRestartOperations) {
  EXPECT_EQ(Call([] { return MoveFileExW(u"C:\\Windows\\Temp\\x", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); }),
            (Outcome{FALSE, ERROR_ACCESS_DENIED}));
  EXPECT_TRUE(RestartFileOperations().empty());
}

class DiskSpaceTest : public FileTest {};

TEST_F(DiskSpaceTest, RealAndGivenFigures) {
  ULARGE_INTEGER available{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\Windows", &available, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_GE(free.QuadPart, available.QuadPart);
  EXPECT_GE(total.QuadPart, free.QuadPart);

  // 512ULL << 30 is 512 GiB in total with 0 free. A deep path on the same drive then reports
  // exactly those figures, with available also at zero.
  SetDriveSpace(u'c', 512ULL << 30, 0);
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\Users\\User\\AppData\\Local\\Temp\\", &available, &total, &free));
  EXPECT_EQ(total.QuadPart, 512ULL << 30);
  EXPECT_EQ(free.QuadPart, 0u);
  EXPECT_EQ(available.QuadPart, 0u);
  EXPECT_TRUE(GetDiskFreeSpaceExW(u"C:\\", nullptr, &total, nullptr)) << "every output may be left out";

  // A missing folder gives ERROR_PATH_NOT_FOUND. An existing file where a folder is expected gives
  // ERROR_DIRECTORY instead.
  EXPECT_EQ(Call([&] { return GetDiskFreeSpaceExW(u"C:\\Missing\\", &available, &total, &free); }),
            (Outcome{FALSE, ERROR_PATH_NOT_FOUND}));
  WriteFile("Windows/Temp/file.txt");
  EXPECT_EQ(Call([&] { return GetDiskFreeSpaceExW(u"C:\\Windows\\Temp\\file.txt", &available, &total, &free); }),
            (Outcome{FALSE, ERROR_DIRECTORY}));
}

}  // namespace
}  // namespace pv::platform
