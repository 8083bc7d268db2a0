/*
 * Tests the kernel32 file calls against a provisioned machine root, where drive C: is the folder
 * "c" under the root. Before each test, FilesTest lays out file.txt holding "hello", a folder Full
 * that is not empty, and a read-only file. One test runs a table of calls that must fail, each
 * through Call so that the BOOL and the last error are compared as one Outcome. The other tests
 * cover successful copies, moves, deletes and folder changes, attribute data, CreateFileW
 * dispositions, and calls made after the machine root has been deleted.
 */
#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/kernel32/tests/file_test_support.h"

namespace pv::platform {
namespace {

class FilesTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    WriteFile("Data/file.txt", "hello");
    WriteFile("Data/Full/inner.txt");
    // The chmod to 0444 that follows is how a file becomes read-only here; the machine then
    // reports it with FILE_ATTRIBUTE_READONLY.
    WriteFile("Data/readonly.txt");
    ::chmod(OnC("Data/readonly.txt").c_str(), 0444);
  }
};

// Every case is expected to fail, so all of them can run in order against one fixture without
// changing it. If a case succeeded by mistake, later cases could see the changed files.
TEST_F(FilesTest, ErrorCodesOfTheFileCalls) {
  const struct {
    const char* what;
    // A std::function lets lambdas of different types share one array; the attribute case turns
    // its DWORD into a BOOL so that Call reads the last error on failure.
    std::function<BOOL()> call;
    // The error is 0 when the call succeeds, because Call only fetches the last error for a FALSE
    // result.
    Outcome expected;
  } cases[] = {
      {"delete a missing file", [] { return DeleteFileW(u"C:\\Data\\missing.txt"); }, {FALSE, ERROR_FILE_NOT_FOUND}},
      {"delete in a missing folder", [] { return DeleteFileW(u"C:\\Nowhere\\x.txt"); }, {FALSE, ERROR_PATH_NOT_FOUND}},
      {"delete below a file", [] { return DeleteFileW(u"C:\\Data\\file.txt\\x"); }, {FALSE, ERROR_PATH_NOT_FOUND}},
      {"delete a folder", [] { return DeleteFileW(u"C:\\Data\\Full"); }, {FALSE, ERROR_ACCESS_DENIED}},
      {"delete a read-only file", [] { return DeleteFileW(u"C:\\Data\\readonly.txt"); }, {FALSE, ERROR_ACCESS_DENIED}},
      {"delete a null path", [] { return DeleteFileW(nullptr); }, {FALSE, ERROR_INVALID_PARAMETER}},
      {"delete an empty path", [] { return DeleteFileW(u""); }, {FALSE, ERROR_PATH_NOT_FOUND}},
      {"delete a bad name", [] { return DeleteFileW(u"C:\\Data\\a<b"); }, {FALSE, ERROR_INVALID_NAME}},
      {"delete by wildcard", [] { return DeleteFileW(u"C:\\Data\\*.txt"); }, {FALSE, ERROR_INVALID_NAME}},
      {"delete on a share", [] { return DeleteFileW(u"\\\\server\\share\\x"); }, {FALSE, ERROR_BAD_NETPATH}},
      {"delete on another drive", [] { return DeleteFileW(u"D:\\x.txt"); }, {FALSE, ERROR_PATH_NOT_FOUND}},
      {"copy onto an existing file", [] { return CopyFileW(u"C:\\Data\\file.txt", u"C:\\Data\\Full\\inner.txt", TRUE); },
       {FALSE, ERROR_FILE_EXISTS}},
      {"copy a missing file", [] { return CopyFileW(u"C:\\Data\\missing", u"C:\\Data\\copy", TRUE); },
       {FALSE, ERROR_FILE_NOT_FOUND}},
      {"copy into a missing folder", [] { return CopyFileW(u"C:\\Data\\file.txt", u"C:\\Nowhere\\copy", FALSE); },
       {FALSE, ERROR_PATH_NOT_FOUND}},
      {"copy a folder", [] { return CopyFileW(u"C:\\Data\\Full", u"C:\\Data\\copy", FALSE); },
       {FALSE, ERROR_ACCESS_DENIED}},
      {"copy over a read-only file", [] { return CopyFileW(u"C:\\Data\\file.txt", u"C:\\Data\\readonly.txt", FALSE); },
       {FALSE, ERROR_ACCESS_DENIED}},
      {"copy a file onto itself", [] { return CopyFileW(u"C:\\Data\\file.txt", u"c:\\data\\FILE.TXT", FALSE); },
       {FALSE, ERROR_SHARING_VIOLATION}},
      {"create an existing folder", [] { return CreateDirectoryW(u"C:\\Data\\Full", nullptr); },
       {FALSE, ERROR_ALREADY_EXISTS}},
      {"create a folder in a missing one", [] { return CreateDirectoryW(u"C:\\Nowhere\\New", nullptr); },
       {FALSE, ERROR_PATH_NOT_FOUND}},
      {"remove a folder with contents", [] { return RemoveDirectoryW(u"C:\\Data\\Full"); }, {FALSE, ERROR_DIR_NOT_EMPTY}},
      {"remove a missing folder", [] { return RemoveDirectoryW(u"C:\\Data\\Gone"); }, {FALSE, ERROR_FILE_NOT_FOUND}},
      {"remove a file as a folder", [] { return RemoveDirectoryW(u"C:\\Data\\file.txt"); }, {FALSE, ERROR_DIRECTORY}},
      {"move onto an existing file", [] { return MoveFileExW(u"C:\\Data\\file.txt", u"C:\\Data\\Full\\inner.txt", 0); },
       {FALSE, ERROR_ALREADY_EXISTS}},
      {"move a missing file", [] { return MoveFileExW(u"C:\\Data\\missing", u"C:\\Data\\moved", 0); },
       {FALSE, ERROR_FILE_NOT_FOUND}},
      {"set an attribute the machine cannot keep", [] { return SetFileAttributesW(u"C:\\Data\\file.txt", FILE_ATTRIBUTE_HIDDEN); },
       {FALSE, ERROR_NOT_SUPPORTED}},
      {"attributes of a missing file",
       [] { return static_cast<BOOL>(GetFileAttributesW(u"C:\\Data\\missing") != INVALID_FILE_ATTRIBUTES); },
       {FALSE, ERROR_FILE_NOT_FOUND}},
  };
  for (const auto& test : cases) {
    // The description is streamed into the failure message so that a failing row can be
    // identified.
    EXPECT_EQ(Call(test.call), test.expected) << test.what;
  }
  // This checks that the failed copies and moves onto or from file.txt, including the copy onto
  // itself, left its contents intact.
  EXPECT_EQ(ReadFile("Data/file.txt"), "hello") << "no failed call changed the file";
}

TEST_F(FilesTest, CopyMoveAndDelete) {
  // The source spelling differs in case and uses forward slashes, and it still reaches
  // Data/file.txt; with TRUE the copy succeeds only because Copy.txt does not exist yet.
  EXPECT_EQ(Call([] { return CopyFileW(u"c:/data/FILE.txt", u"C:\\Data\\Copy.txt", TRUE); }), (Outcome{TRUE, 0}));
  EXPECT_EQ(ReadFile("Data/Copy.txt"), "hello");
  // Copy.txt is overwritten with other contents so that the next copy, passing FALSE, is shown to
  // replace an existing file.
  WriteFile("Data/Copy.txt", "older");
  EXPECT_EQ(Call([] { return CopyFileW(u"C:\\Data\\file.txt", u"C:\\Data\\Copy.txt", FALSE); }), (Outcome{TRUE, 0}));
  EXPECT_EQ(ReadFile("Data/Copy.txt"), "hello");

  // With MOVEFILE_REPLACE_EXISTING the move may land on inner.txt, which the error table showed
  // failing with flags 0; the source must disappear afterwards.
  EXPECT_EQ(Call([] { return MoveFileExW(u"C:\\Data\\Copy.txt", u"C:\\Data\\Full\\inner.txt", MOVEFILE_REPLACE_EXISTING); }),
            (Outcome{TRUE, 0}));
  EXPECT_EQ(ReadFile("Data/Full/inner.txt"), "hello");
  EXPECT_FALSE(std::filesystem::exists(OnC("Data/Copy.txt")));

  // A read-only file reports READONLY plus ARCHIVE; after FILE_ATTRIBUTE_NORMAL only ARCHIVE is
  // left, and the delete that failed in the error table now succeeds.
  EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\readonly.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(Call([] { return SetFileAttributesW(u"C:\\Data\\readonly.txt", FILE_ATTRIBUTE_NORMAL); }), (Outcome{TRUE, 0}));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\readonly.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(Call([] { return DeleteFileW(u"C:\\DATA\\readonly.txt"); }), (Outcome{TRUE, 0}));
  EXPECT_FALSE(std::filesystem::exists(OnC("Data/readonly.txt")));

  EXPECT_EQ(Call([] { return CreateDirectoryW(u"C:\\Data\\New", nullptr); }), (Outcome{TRUE, 0}));
  // Lookups ignore case ("new" finds New), and RemoveDirectoryW accepts a trailing backslash.
  EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\new"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(Call([] { return RemoveDirectoryW(u"C:\\Data\\NEW\\"); }), (Outcome{TRUE, 0}));
  EXPECT_FALSE(std::filesystem::exists(OnC("Data/New")));
}

// The creation time is a FILETIME of 100 ns ticks since 1601. Subtracting 116444736000000000 ticks
// moves the epoch to 1970, and dividing by 10000000 gives seconds. For example, a value of
// 116444736010000000 is second 1 after 1970. The folder, just provisioned, must be within 600
// seconds of the current time.
TEST_F(FilesTest, AttributeDataOfTheWindowsFolder) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\Windows", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  const ULONGLONG created = (static_cast<ULONGLONG>(data.ftCreationTime.dwHighDateTime) << 32) | data.ftCreationTime.dwLowDateTime;
  const ULONGLONG seconds_since_1970 = (created - 116444736000000000ULL) / 10000000ULL;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  EXPECT_NEAR(static_cast<double>(seconds_since_1970), static_cast<double>(now.count()), 600.0);

  ASSERT_TRUE(GetFileAttributesExW(u"C:\\Data\\file.txt", GetFileExInfoStandard, &data));
  // Five bytes, for "hello".
  EXPECT_EQ(data.nFileSizeLow, 5u);
  // The failing call also sets the thread's last error, which is read straight after it.
  EXPECT_FALSE(GetFileAttributesExW(u"C:\\Data\\missing", GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// CREATE_NEW succeeds only on an absent file and then leaves ERROR_SUCCESS; a second CREATE_NEW
// fails with ERROR_FILE_EXISTS. CREATE_ALWAYS on an existing file succeeds, sets
// ERROR_ALREADY_EXISTS and truncates the file.
TEST_F(FilesTest, CreateFileDispositions) {
  HANDLE file = CreateFileW(u"C:\\Data\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(CreateFileW(u"C:\\Data\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  file = CreateFileW(u"C:\\Data\\file.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadFile("Data/file.txt"), "") << "CREATE_ALWAYS truncates";
  CloseHandle(file);
  EXPECT_EQ(CreateFileW(u"C:\\Data\\absent", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Opening a folder as a file is refused with ERROR_ACCESS_DENIED.
  EXPECT_EQ(CreateFileW(u"C:\\Data\\Full", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Program images are written runnable.
  file = CreateFileW(u"C:\\Data\\tool.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  // The check reads the Linux permissions: the owner execute bit must be set on the new .exe.
  EXPECT_NE(std::filesystem::status(OnC("Data/tool.exe")).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

// This test has no fixture. The temporary root is created and then deleted, so nothing exists
// under it, not even drive C:. Each call must then report a Windows failure: ERROR_PATH_NOT_FOUND,
// or a length of 0 from the calls that return a length.
TEST(FilesWithoutRoot, FailWithAWindowsCode) {
  pv::testing::TempMachineRoot root;
  std::filesystem::remove_all(root.Path());
  EXPECT_EQ(Call([] { return DeleteFileW(u"C:\\x.txt"); }), (Outcome{FALSE, ERROR_PATH_NOT_FOUND}));
  EXPECT_EQ(Call([] { return CreateDirectoryW(u"C:\\x", nullptr); }), (Outcome{FALSE, ERROR_PATH_NOT_FOUND}));
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 0u);
  WIN32_FIND_DATAW data;
  EXPECT_EQ(FindFirstFileW(u"C:\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace pv::platform
