#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/tests/probe_runner.h"

namespace {

using pv::testing::ProbeFile;
using pv::testing::RunProbe;

TEST(Resources, AFinalExecutableFindsItsOwnResources) {
  struct Case {
    std::vector<std::string> query;
    std::string expected;
  };
  const Case cases[] = {
      {{"SETTINGS", "#10005"}, "34 {\"config\":\"probe\",\"signature\":\"x\"}"},
      {{"settings", "#10005"}, "34 {\"config\":\"probe\",\"signature\":\"x\"}"},
      {{"Settings", "#10007"}, "17 {\"type\":\"object\"}"},
      {{"download", "#10000"}, "46 {\"DOWNLOAD_LINK\":\"dl.example.test/\",\"uid\":\"7\"}"},
      {{"UI-DATA", "ui/main.htm"}, "17 <html>main</html>"},
      {{"UI-DATA", "UI/STYLES/MAIN.CSS"}, "6 body{}"},
      {{"EMPTY", "#1"}, "0 "},
      {{"GREETING", "#1"}, "34 {\"config\":\"probe\",\"signature\":\"x\"}"},  // any language when no neutral one
      {{"SETTINGS", "10005"}, "error 1814"},  // a name is not a number
      {{"SETTINGS", "#10006"}, "error 1814"},
      {{"UI-DATA", "ui/none.htm"}, "error 1814"},
      {{"MISSING", "#10005"}, "error 1813"},
      {{"#10", "#10005"}, "error 1813"},
  };
  std::vector<std::string> arguments;
  std::string expected;
  for (const auto& c : cases) {
    arguments.insert(arguments.end(), c.query.begin(), c.query.end());
    expected += c.expected + "\n";
  }
  EXPECT_EQ(RunProbe(ProbeFile("resource-probe-unsigned.exe"), arguments), expected);
  // The executable's own module handle names the same resources as NULL.
  arguments.insert(arguments.begin(), "--own-module");
  EXPECT_EQ(RunProbe(ProbeFile("resource-probe-unsigned.exe"), arguments), expected);
}

TEST(Resources, APlainLinkedProgramHasNoResourceSection) {
  EXPECT_EQ(RunProbe(PV_RESOURCE_PROBE_PLAIN, {"SETTINGS", "#10005"}), "error 1812\n");
}

TEST(Resources, BadArgumentsFailWithTheirCodes) {
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, nullptr, u"SETTINGS"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The test program itself carries no archive.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(10005), u"SETTINGS"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // A module other than the executable carries no resources either.
  EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(0x1000), MAKEINTRESOURCEW(1), u"X"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // Handles FindResourceW never gave out are refused, not followed.
  int stray = 0;
  EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&stray)), 0u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
