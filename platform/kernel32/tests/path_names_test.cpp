/*
 * Tests path handling against the emulated C: drive. GetFullPathNameW must normalize separators,
 * drive-letter case, "." and ".." and must resolve relative paths from the process's current
 * directory. The buffer functions follow the Windows rule: a buffer that is too small gets
 * nothing, and the call returns the size needed including the terminator. When the copy succeeds,
 * they return the length without it. GetLongPathNameW tells a missing leaf from a missing parent,
 * and the temp folder follows the profile's user name.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/kernel32/tests/file_test_support.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

class PathNamesTest : public FileTest {};

TEST_F(PathNamesTest, FullPathNames) {
  // Relative paths are taken from the current directory, here a folder on drive C:.
  std::filesystem::create_directories(OnC("Work/Dir"));
  // The host directory under OnC is the one drive C: shows as C:\Work\Dir. The previous directory
  // is put back at the end; the EXPECTs inside the loop do not abort the test, so the restore
  // runs.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(OnC("Work/Dir"));
  const struct {
    const char16_t* path;
    const char16_t* full;
    const char16_t* file_part;  // null: none
  } cases[] = {
      {u"C:\\A\\B\\c.exe", u"C:\\A\\B\\c.exe", u"c.exe"},
      {u"c:/a/./b/../c.txt", u"C:\\a\\c.txt", u"c.txt"},
      {u"C:\\A\\B\\", u"C:\\A\\B\\", nullptr},
      {u"C:\\..\\..", u"C:\\", nullptr},
      {u"name.txt", u"C:\\Work\\Dir\\name.txt", u"name.txt"},
      {u"..\\up.txt", u"C:\\Work\\up.txt", u"up.txt"},
      {u"\\rooted.txt", u"C:\\rooted.txt", u"rooted.txt"},
      {u"C:drive-relative", u"C:\\Work\\Dir\\drive-relative", u"drive-relative"},
      {u"Z:\\tmp", u"Z:\\tmp", u"tmp"},
  };
  for (const auto& test : cases) {
    WCHAR buffer[MAX_PATH];
    LPWSTR file_part = nullptr;
    // The returned length excludes the terminator, so it delimits the result.
    const DWORD length = GetFullPathNameW(test.path, MAX_PATH, buffer, &file_part);
    EXPECT_EQ(std::u16string(buffer, length), test.full) << ToUtf8(test.path);
    // A null file part and a null expectation both print as "(none)".
    EXPECT_EQ(file_part ? std::u16string(file_part) : u"(none)", test.file_part ? test.file_part : u"(none)")
        << ToUtf8(test.path);
  }
  std::filesystem::current_path(previous);
}

TEST_F(PathNamesTest, BufferSizesFollowTheWindowsRule) {
  const std::u16string temp = u"C:\\Users\\User\\AppData\\Local\\Temp\\";
  // The temp path has 33 characters, so the size probe returns 34, which includes the terminator.
  EXPECT_EQ(GetTempPathW(0, nullptr), temp.size() + 1);
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  // A 4-character buffer is too small: the call returns 34 and writes nothing.
  EXPECT_EQ(GetTempPathW(4, small), temp.size() + 1);
  EXPECT_EQ(small[0], u'x') << "nothing written into a short buffer";
  WCHAR buffer[MAX_PATH];
  // A buffer of exactly 34 characters is enough, and the call returns 33, the length without the
  // terminator.
  EXPECT_EQ(GetTempPathW(static_cast<DWORD>(temp.size() + 1), buffer), temp.size());
  EXPECT_EQ(std::u16string(buffer), temp);

  EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows");
  // "C:\A\B" has 6 characters, and a 3-character buffer cannot hold it, so 7 is returned.
  EXPECT_EQ(GetFullPathNameW(u"C:\\A\\B", 3, buffer, nullptr), 7u);
  EXPECT_EQ(GetFullPathNameW(u"", MAX_PATH, buffer, nullptr), 0u);
}

TEST_F(PathNamesTest, LongPathNames) {
  WCHAR buffer[MAX_PATH];
  const std::u16string temp = u"C:\\Users\\User\\AppData\\Local\\Temp\\";
  EXPECT_EQ(GetLongPathNameW(temp.c_str(), nullptr, 0), temp.size() + 1);
  EXPECT_EQ(GetLongPathNameW(temp.c_str(), buffer, MAX_PATH), temp.size());
  EXPECT_EQ(std::u16string(buffer), temp);
  // Only the last part is missing, which gives ERROR_FILE_NOT_FOUND; a missing parent folder gives
  // ERROR_PATH_NOT_FOUND instead.
  EXPECT_EQ(GetLongPathNameW(u"C:\\Users\\User\\Missing", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetLongPathNameW(u"C:\\Missing\\Deeper", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathNamesTest, TempFolderFollowsTheProfile) {
  MachineProfile profile;
  profile.user_name = "Anna Maria";
  // A user name with a space; provisioning creates that user's folders, so the temp path exists as
  // a directory.
  ProvisionMachineFolders(MachineRoot(), profile);
  WCHAR buffer[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\Anna Maria\\AppData\\Local\\Temp\\");
  EXPECT_EQ(GetFileAttributesW(buffer), FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
}  // namespace pv::platform
