/*
 * Tests FindFirstFileW, FindNextFileW and FindClose over a Cache folder on drive C:, covering
 * wildcard and literal patterns, entry data and the life of a search handle. List runs a whole
 * search and returns each name, with "/" added for folders. When the search cannot start, it
 * returns a single "error N" instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel32/tests/file_test_support.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

class FindFilesTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    WriteFile("Cache/b-9.0.1.msi", "12345");
    WriteFile("Cache/A-9.0.0.MSI");
    WriteFile("Cache/notes.txt");
    WriteFile("Cache/Sub/deep.txt");
  }

  // Every entry of a search as "name" or "name/" for folders.
  static std::vector<std::string> List(const char16_t* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW(pattern, &data);
    // Reporting a failed start as one "error <code>" entry lets the table compare successes and
    // failures in the same way.
    if (find == INVALID_HANDLE_VALUE) return {"error " + std::to_string(GetLastError())};
    do {
      names.push_back(ToUtf8(data.cFileName) + ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : ""));
    } while (FindNextFileW(find, &data));
    // The loop ends when FindNextFileW fails, and that failure must be ERROR_NO_MORE_FILES rather
    // than any other error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
  }
};

// The expected lists fix the order: "." and ".." come first, then the names ordered without regard
// to case (notes.txt before Sub). "*.*" also matches Sub, which has no dot, and "?" matches
// exactly one character. A literal name returns the entry with its stored case. A pattern ending
// in a backslash finds nothing (error 2), and a missing folder gives error 3.
TEST_F(FindFilesTest, PatternsAndErrors) {
  using Names = std::vector<std::string>;
  const struct {
    const char16_t* pattern;
    Names expected;
  } cases[] = {
      {u"C:\\Cache\\*", {"./", "../", "A-9.0.0.MSI", "b-9.0.1.msi", "notes.txt", "Sub/"}},
      {u"c:/cache/*.*", {"./", "../", "A-9.0.0.MSI", "b-9.0.1.msi", "notes.txt", "Sub/"}},
      {u"C:\\Cache\\*.msi", {"A-9.0.0.MSI", "b-9.0.1.msi"}},
      {u"C:\\Cache\\?-9.0.?.msi", {"A-9.0.0.MSI", "b-9.0.1.msi"}},
      {u"C:\\Cache\\sub", {"Sub/"}},
      {u"C:\\Cache\\*.exe", {"error 2"}},
      {u"C:\\Nowhere\\*", {"error 3"}},
      {u"C:\\Cache\\", {"error 2"}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(List(test.pattern), test.expected) << ToUtf8(test.pattern);
  }
  // A drive root has no "." and "..".
  const auto root = List(u"C:\\*");
  // The first entry of the root listing is Cache/, so no "./" or "../" comes before it.
  EXPECT_EQ(root.front(), "Cache/");
}

// "b-*" matches only b-9.0.1.msi, so the first FindNextFileW already reports ERROR_NO_MORE_FILES.
// After the handle is closed, both FindClose and FindNextFileW on it fail with
// ERROR_INVALID_HANDLE.
TEST_F(FindFilesTest, EntryFactsAndHandles) {
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindFirstFileW(u"C:\\Cache\\b-*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace pv::platform
