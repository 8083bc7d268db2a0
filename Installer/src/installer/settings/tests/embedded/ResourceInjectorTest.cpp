/*
 * Tests Inject, which writes a download-parameter text and a settings text into an executable's
 * resources. Each test injects into a fresh copy of the resource tool, then runs that copy with
 * --log and --print so it reads back what it carries and writes its log where LogText finds it.
 * Download text is stored as given and read back as name/value pairs, and any value that is not a
 * string empties the whole set.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/ResourceInjector.h"
#include "Installer/src/installer/settings/tests/embedded/EmbeddedTestSupport.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller::Testing {
namespace {

using ::testing::HasSubstr;

class ResourceInjectorTest : public EmbeddedSettingsTest {
 protected:
  nlohmann::json PrintResources(const fs::path& program) {
    const ProgramRun run = RunProgram(program, {"--log", pv::platform::ToUtf8(LogFolder()), "--print"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return nlohmann::json::parse(run.output, nullptr, false);
  }
};

TEST_F(ResourceInjectorTest, ACopyReadsBackExactlyWhatWasInjected) {
  const fs::path copy = InstallTool();
  const std::string original = ReadFile(copy);
  const std::string download = "{\"DOWNLOAD_LINK\":\"files.example/\",\"params\":\"uid=7&wid=8\",\"x\":\"\\u00e9\"}";
  // CR, LF and a 0x01 byte come back unchanged, because the settings text is not parsed on its way
  // in or out.
  const std::string settings = "any bytes\r\n\x01 are kept";
  pv::testing::ExpectLog quiet(0, 0);
  ASSERT_TRUE(Inject(pv::platform::ToWindowsPath(copy), download, settings));

  const auto printed = PrintResources(copy);
  EXPECT_EQ(printed["settings"], settings);
  EXPECT_EQ(printed["download"], nlohmann::json::parse(R"([["DOWNLOAD_LINK","files.example/"],["params","uid=7&wid=8"],["x","é"]])"));
  // The other resources stay.
  EXPECT_EQ(printed["validator"], ReadFile(BuiltResource("settings/validator.json")));
  EXPECT_EQ(printed["features"], ReadFile(BuiltResource("settings/feature-modules.json")));
  EXPECT_NE(ReadFile(copy), original);
  // InstallTool copied the built tool, so injecting changes the copy and leaves the built file as
  // it was.
  EXPECT_EQ(ReadFile(PV_INSTALLER_RESOURCE_TOOL), original);
}

TEST_F(ResourceInjectorTest, EmptyTextsBecomeEmptyResources) {
  const fs::path copy = InstallTool();
  // Empty download text reads back as an empty pair list and does not log a parse failure.
  ASSERT_TRUE(Inject(pv::platform::ToWindowsPath(copy), "", ""));
  const auto printed = PrintResources(copy);
  EXPECT_EQ(printed["settings"], "");
  EXPECT_EQ(printed["download"], nlohmann::json::array());
  const std::string log = LogText();
  EXPECT_THAT(log, HasSubstr("reading current downloader params ..."));
  EXPECT_THAT(log, ::testing::Not(HasSubstr("Failed to parse DownloadArguments")));
}

TEST_F(ResourceInjectorTest, ANonStringParameterEmptiesTheParametersOfTheCopy) {
  const fs::path copy = InstallTool();
  // Because uid is the number 17, the whole parameter set of the copy reads back empty, and the
  // copy logs the parse failure.
  ASSERT_TRUE(Inject(pv::platform::ToWindowsPath(copy), R"({"uid":17,"params":"a=1"})", "{}"));
  EXPECT_EQ(PrintResources(copy)["download"], nlohmann::json::array());
  EXPECT_THAT(LogText(), HasSubstr("[_Parse]: Failed to parse DownloadArguments: "));
}

TEST_F(ResourceInjectorTest, FailuresAreLoggedAndTouchNothing) {
  pv::testing::ExpectLog errors(0, 2);
  const std::u16string missing = u"C:\\Program Files (x86)\\nothing\\setup.exe";
  // A target that does not exist makes Inject return false without creating any folder.
  EXPECT_FALSE(Inject(missing, "{}", "{}"));
  EXPECT_FALSE(fs::exists(MachineRoot() / "c/Program Files (x86)/nothing"));

  // A file that is no executable with a resource archive.
  const fs::path text = MachineRoot() / "c/not-an-exe.txt";
  WriteFile(text, "plain");
  // A plain text file is rejected and keeps its content.
  EXPECT_FALSE(Inject(pv::platform::ToWindowsPath(text), "{}", "{}"));
  EXPECT_EQ(ReadFile(text), "plain");

  const std::string log = LogText();
  EXPECT_THAT(log, HasSubstr("[Inject]: Failed to BeginUpdateResource C:\\Program Files (x86)\\nothing\\setup.exe LastError: "));
}

}  // namespace
}  // namespace ZundInstaller::Testing
