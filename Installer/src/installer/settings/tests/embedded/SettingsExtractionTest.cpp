/*
 * Tests the tool's --extract-app-config mode. It reads the settings resource of the running copy,
 * writes it as app-config.json next to the program, hands that file to the shell, and prints
 * "opened <path>". Tests inject other settings into the installed copy first where needed, then
 * check the written file, the printed line and the warning and error lines of the run log. Failed
 * signature or validator checks are only reported: the file is still written, reprinted with tabs
 * when it parses and has a configId, and unchanged otherwise.
 */
#include <fstream>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/ResourceInjector.h"
#include "Installer/src/installer/settings/SettingsExtraction.h"
#include "Installer/src/installer/settings/tests/embedded/EmbeddedTestSupport.h"
#include "platform/include/shell32.h"
#include "platform/shell32/shell_records.h"

namespace ZundInstaller::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The extraction runs in the resource tool, copied into the machine as its setup program
// (with other settings injected where a test needs them).
class SettingsExtractionTest : public EmbeddedSettingsTest {
 protected:
  void SetUp() override {
    EmbeddedSettingsTest::SetUp();
    program_ = InstallTool();
  }

  void InjectSettings(const std::string& settings) {
    // The download text "{}" gives an empty parameter set; only the settings matter in these
    // tests.
    ASSERT_TRUE(Inject(pv::platform::ToWindowsPath(program_), "{}", settings));
  }

  ProgramRun Extract() { return RunProgram(program_, {"--log", pv::platform::ToUtf8(LogFolder()), "--extract-app-config"}); }

  fs::path Target() const { return program_.parent_path() / "app-config.json"; }
  std::string TargetWindowsPath() const { return pv::platform::ToUtf8(pv::platform::ToWindowsPath(Target())); }

  static std::string TabPrint(const std::string& text) {
    // ordered_json keeps the members in document order, and an indent of 1 with a tab character
    // gives one tab per level, the layout the extraction writes.
    return nlohmann::ordered_json::parse(text).dump(1, '\t');
  }

  // Warning and error lines of the run log, message part only.
  std::vector<std::string> Problems() const {
    std::vector<std::string> lines;
    std::istringstream log(LogText());
    for (std::string line; std::getline(log, line);) {
      // rfind at position 0 tests for the prefix. Only the text after the first "]: " is kept, so
      // "[W]...: msg" becomes "msg".
      if (line.rfind("[W]", 0) == 0 || line.rfind("[E]", 0) == 0) lines.push_back(line.substr(line.find("]: ") + 3));
    }
    return lines;
  }

  fs::path program_;
};

TEST_F(SettingsExtractionTest, ShippedSettingsAreWrittenWithTabsAndOpened) {
  // A file already at the target is replaced by the extracted settings.
  WriteFile(Target(), "an older file");
  const ProgramRun run = Extract();
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "opened " + TargetWindowsPath() + "\n");
  const std::string written = ReadFile(Target());
  EXPECT_EQ(written, TabPrint(SignedSettingsText()));
  EXPECT_THAT(written, HasSubstr("\n\t\"applicationSettings\": {\n\t\t\"immutable\": {"));
  // Members keep their document order.
  EXPECT_LT(written.find("\"config\""), written.find("\"applicationSettings\""));
  EXPECT_THAT(Problems(), ::testing::IsEmpty());
  const std::string log = LogText();
  // The config id read from the immutable part is logged before saving.
  EXPECT_THAT(log, HasSubstr("[ExtractJsonSettings]: app config id:B2C-STANDARD-0001\n"));
  EXPECT_THAT(log, HasSubstr("[ExtractJsonSettings]: saving app config to " + TargetWindowsPath() + "\n"));
  EXPECT_THAT(log, HasSubstr("[ExtractJsonSettings]: opening " + TargetWindowsPath() + "\n"));
}

TEST_F(SettingsExtractionTest, ChecksOnlyReport) {
  struct Case {
    const char* name;
    std::string settings;
    bool reprinted;
    std::vector<std::string> problems;
  };
  std::string changedAfterSigning = SignedSettingsText();
  // Changing the 17-character config id after signing breaks the signature while the document
  // stays valid JSON with a configId.
  changedAfterSigning.replace(changedAfterSigning.find("B2C-STANDARD-0001"), 17, "B2C-STANDARD-0002");
  const std::string invalid = ResignedSettings([](auto& d) { d["installerSettings"]["ui"]["windowSize"] = "large"; });
  const std::string withoutConfigId =
      ResignedSettings([](auto& d) { d["applicationSettings"]["immutable"].erase("configId"); });
  // An array fails the signature check first, and then at() fails with type error 304, so two
  // problems are logged in that order.
  const std::vector<Case> cases = {
      {"changed after signing", changedAfterSigning, true, {"Failed to check app config signature!"}},
      {"schema violation", invalid, true, {"Failed to check if app config valied!"}},
      {"no config id", withoutConfigId, false,
       {"[json.exception.out_of_range.403] key 'configId' not found"}},
      {"no JSON", "not json at all", false,
       {"[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing value - "
        "invalid literal; last read: 'no'"}},
      {"an array", "[1,2]", false,
       {"Failed to check app config signature!",
        "[json.exception.type_error.304] cannot use at() with array"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(MachineRoot() / "c/logs");
    // Every case injects into the same copy and extracts to the same target, replacing the earlier
    // result.
    InjectSettings(c.settings);
    const ProgramRun run = Extract();
    EXPECT_EQ(run.output, "opened " + TargetWindowsPath() + "\n");
    EXPECT_EQ(ReadFile(Target()), c.reprinted ? TabPrint(c.settings) : c.settings);
    EXPECT_EQ(Problems(), c.problems);
  }
}

TEST_F(SettingsExtractionTest, NothingIsWrittenWithoutSettingsOrWhereNoFileCanBeMade) {
  // With empty settings nothing is printed, no file is made, and one problem is logged.
  InjectSettings("");
  EXPECT_EQ(Extract().output, "");
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_EQ(Problems(), (std::vector<std::string>{"installer app config is empty!"}));

  // A folder in the way can be neither deleted nor replaced by the file.
  fs::remove_all(MachineRoot() / "c/logs");
  InjectSettings(SignedSettingsText());
  // Putting a subfolder inside a folder that has the target's name keeps the folder from being
  // removed. The log then shows the save attempt but no opening and no problem lines.
  fs::create_directories(Target() / "in-the-way");
  EXPECT_EQ(Extract().output, "");
  EXPECT_TRUE(fs::is_directory(Target()));
  EXPECT_THAT(LogText(), HasSubstr("saving app config to "));
  EXPECT_THAT(LogText(), Not(HasSubstr("opening ")));
  EXPECT_THAT(Problems(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace ZundInstaller::Testing

namespace ZundInstaller::Testing {
namespace {

// The program's default opener hands the written file to the shell's "open" verb.
TEST_F(SettingsExtractionTest, TheShellOpensTheWrittenFile) {
  // The file's content does not matter; only the path handed to the shell is checked.
  const auto file = MachineRoot() / "c/app-config.json";
  std::ofstream(file) << "{}";
  const std::u16string path = pv::platform::ToWindowsPath(file);
  OpenWithShell(path);
  // The machine root keeps a record of each shell-execute call. Exactly one must exist, with the
  // "open" verb, this path and SW_SHOWNORMAL.
  const auto records = pv::platform::ReadShellExecuteRecords(MachineRoot());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].verb, std::optional<std::u16string>(u"open"));
  EXPECT_EQ(records[0].file, path);
  EXPECT_EQ(records[0].show, SW_SHOWNORMAL);
}

}  // namespace
}  // namespace ZundInstaller::Testing
