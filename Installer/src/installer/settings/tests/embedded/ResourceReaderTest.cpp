/*
 * Tests the reading side. ParseDownloadArguments turns a JSON object of strings into a
 * DownloadArguments map and logs one "[_Parse]" problem for any other input. CaseInsensitiveLess
 * orders that map's keys, and GetFileProductVersion reads a file's product version. The log
 * counter is reset before each parse so every case counts only its own problems.
 */
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Installer/src/installer/settings/DownloadArguments.h"
#include "Installer/src/installer/settings/ResourceReader.h"
#include "Installer/src/installer/settings/tests/embedded/EmbeddedTestSupport.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller::Testing {
namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// Copies the map into a vector of pairs in map order, so whole contents compare with == and print
// on failure.
Entries EntriesOf(const DownloadArguments& arguments) { return Entries(arguments.begin(), arguments.end()); }

class ParseDownloadArgumentsTest : public EmbeddedSettingsTest {};

TEST_F(ParseDownloadArgumentsTest, ObjectsOfStringsAndEverythingElse) {
  struct Case {
    std::string text;
    Entries expected;
    bool logsError;
  };
  // Each failing case gives an empty map and exactly one problem. These include a number or null
  // value, a top level that is not an object, truncated JSON, a trailing comment or second
  // document, and bytes that are not UTF-8.
  const std::vector<Case> cases = {
      {R"({"uid":"1","DOWNLOAD_LINK":"d/"})", {{u"DOWNLOAD_LINK", u"d/"}, {u"uid", u"1"}}, false},
      // Names differing in case are one entry: the value of the name sorting last, under
      // the spelling of the one sorting first.
      {R"({"download_link":"b","DOWNLOAD_LINK":"a"})", {{u"DOWNLOAD_LINK", u"b"}}, false},
      {R"({"k":"Gr\u00fc\u00dfe \u4e2d"})", {{u"k", u"Grüße 中"}}, false},
      {"{}", {}, false},
      {R"({"uid":1700000001})", {}, true},
      {R"({"a":"1","b":null})", {}, true},
      {R"(["a","b"])", {}, true},
      {R"("text")", {}, true},
      {R"({"a":"1")", {}, true},
      {"{\"a\":\"1\"} // comment", {}, true},
      {R"({"a":"1"} {"b":"2"})", {}, true},
      {"\xff\xfe", {}, true},
  };
  for (const auto& c : cases) {
    pv::testing::LogCounter::Instance().Reset();
    EXPECT_EQ(EntriesOf(ParseDownloadArguments(c.text)), c.expected) << c.text;
    const auto problems = pv::testing::LogCounter::Instance().Problems();
    if (c.logsError) {
      ASSERT_EQ(problems.size(), 1u) << c.text;
      EXPECT_THAT(problems[0], ::testing::HasSubstr("[_Parse]: Failed to parse DownloadArguments: ")) << c.text;
    } else {
      EXPECT_THAT(problems, ::testing::IsEmpty()) << c.text;
    }
  }
  // The logged problems also reach the run log file, whose lines carry the "[inst][" prefix.
  EXPECT_THAT(LogText(), ::testing::HasSubstr("[inst]["));
}

TEST(CaseInsensitiveLessTest, FoldsOnlyAsciiLetters) {
  struct Case {
    std::u16string a, b;
    bool less;
  };
  // Keys equal after folding are less in neither order. A shorter prefix sorts first, so "ab"
  // comes before "ABC". Only ASCII letters are folded.
  const std::vector<Case> cases = {
      {u"DOWNLOAD_LINK", u"download_link", false}, {u"download_link", u"DOWNLOAD_LINK", false},
      {u"a", u"B", true},                          {u"B", u"a", false},
      {u"ab", u"ABC", true},                       {u"ABC", u"ab", false},
      {u"", u"a", true},                           {u"Ä", u"ä", true},  // U+00C4 < U+00E4, not folded
      {u"_", u"a", true},                          {u"_", u"A", true},  // '_' (0x5F) before the folded 'a' (0x61)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CaseInsensitiveLess()(c.a, c.b), c.less)
        << std::string(c.a.begin(), c.a.end()) << " < " << std::string(c.b.begin(), c.b.end());
  }
  DownloadArguments arguments;
  arguments[u"Params"] = u"1";
  arguments[u"PARAMS"] = u"2";
  // operator[] with "PARAMS" finds the existing "Params" entry, so the first spelling stays and
  // only its value becomes "2".
  EXPECT_EQ(EntriesOf(arguments), (Entries{{u"Params", u"2"}}));
}

class ProductVersionTest : public EmbeddedSettingsTest {};

TEST_F(ProductVersionTest, FilesWithoutVersionGiveZero) {
  const fs::path text = MachineRoot() / "c/plain.txt";
  WriteFile(text, "no resources here");
  // A file without a version resource, a missing path and an empty path all give a default
  // Version.
  EXPECT_EQ(GetFileProductVersion(pv::platform::ToWindowsPath(text)), Version{});
  EXPECT_EQ(GetFileProductVersion(u"C:\\missing.exe"), Version{});
  EXPECT_EQ(GetFileProductVersion(u""), Version{});
  // The tool is built with the same version resource as the setup program.
  EXPECT_EQ(GetFileProductVersion(pv::platform::ToWindowsPath(InstallTool())), (Version{9, 1, 59, 3267}));
}

}  // namespace
}  // namespace ZundInstaller::Testing
