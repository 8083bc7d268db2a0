/*
 * Tests the resource tool's build mode from start to finish. Each test copies the tool into the
 * machine as setup.exe, starts it through CreateProcessW with a "-build" command line, and checks
 * its exit code, its run logs and the copy it writes. A finished copy is read back by running it
 * with --print, which reports the embedded settings, download pairs, validator and feature table
 * as JSON. SetUp places the signed settings at C:\build\app-config.json and creates C:\out for the
 * target copy.exe.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/tests/embedded/EmbeddedTestSupport.h"
#include "platform/include/kernel32.h"

namespace ZundInstaller::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The resource tool installed as the machine's setup program, started with "-build"
// command lines as Windows hands them over.
class FileBuilderTest : public EmbeddedSettingsTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first: it provisions the machine folders and starts the logger before
    // any file is placed.
    EmbeddedSettingsTest::SetUp();
    program_ = InstallTool();
    fs::create_directories(MachineRoot() / "c/out");
    WriteFile(MachineRoot() / "c/build/app-config.json", SignedSettingsText());
  }

  static std::u16string Win(const fs::path& path) { return pv::platform::ToWindowsPath(path); }
  fs::path Target() const { return MachineRoot() / "c/out/copy.exe"; }
  std::u16string ConfigPath() const { return u"C:\\build\\app-config.json"; }

  // Exit code of the setup program run with `arguments` after its own quoted path.
  int Run(const std::u16string& arguments) {
    // The program path is quoted because it contains spaces, while the arguments are passed
    // exactly as given, the way Windows hands them over.
    std::u16string line = u"\"" + Win(program_) + u"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command-line buffer, so it gets the data of a local
    // non-const string.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      ADD_FAILURE() << "setup program did not start";
      return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // Both handles returned by CreateProcessW are closed once the exit code has been read.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
  }

  std::u16string BuildLine(const std::u16string& settings, const std::u16string& pairs) const {
    // The line holds -build, the target, -jc, the settings path, two fillers and then the pairs.
    // With the program counted, the fillers make "anchor-six" the seventh argument, after which
    // the pair text begins.
    return u"-build \"C:\\out\\copy.exe\" -jc \"" + settings + u"\" anchor-five anchor-six " + pairs;
  }

  nlohmann::json PrintResources(const fs::path& program) {
    const ProgramRun run = RunProgram(program, {"--print"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Parsing without exceptions returns a discarded value on bad output, so a broken run shows up
    // as a failed comparison instead of a thrown error.
    return nlohmann::json::parse(run.output, nullptr, false);
  }

  fs::path program_;
};

TEST_F(FileBuilderTest, ACopyCarriesTheCheckedSettingsAndTheParameterPairs) {
  const std::string original = ReadFile(program_);
  const std::u16string errorLog = u"C:\\build\\errors.log";
  // The pair "b-c=x y" is dropped and the log switch is not stored, so two entries remain, sorted
  // case-insensitively with DOWNLOAD_LINK first.
  ASSERT_EQ(
      Run(BuildLine(ConfigPath(), u"\"uid=42\" \"DOWNLOAD_LINK=files.example/\" \"b-c=x y\" /js-err-log=" + errorLog)),
      0)
      << LogText();

  const auto printed = PrintResources(Target());
  EXPECT_EQ(printed["settings"], SignedSettingsText());
  EXPECT_EQ(printed["download"], nlohmann::json::parse(R"([["DOWNLOAD_LINK","files.example/"],["uid","42"]])"));
  EXPECT_EQ(printed["validator"], ReadFile(BuiltResource("settings/validator.json")));
  EXPECT_EQ(printed["features"], ReadFile(BuiltResource("settings/feature-modules.json")));
  // Only the copy gets new resources; the installed tool keeps its bytes.
  EXPECT_EQ(ReadFile(program_), original);

  const std::string log = LogText();
  EXPECT_THAT(log, HasSubstr("[BuildFile]: Building installer C:\\out\\copy.exe"));
  EXPECT_THAT(log, HasSubstr("[BuildFile]: Reading app config C:\\build\\app-config.json"));
  // The log writes "to" and the path with no space between them, after a line break and a tab.
  EXPECT_THAT(log, HasSubstr("\n\tto"
                             "C:\\out\\copy.exe"));
  EXPECT_THAT(log, HasSubstr("Injecting app config and download parameters ..."));
  EXPECT_THAT(log, HasSubstr("[BuildFile]: Inject ok "));
  EXPECT_THAT(log, HasSubstr("[BuildFile]: DONE build C:\\out\\copy.exe"));
  EXPECT_THAT(log, Not(HasSubstr("Build failed")));
}

TEST_F(FileBuilderTest, OtherCommandLinesAreNoBuildRequest) {
  for (const std::u16string arguments :
       {u"-Build C:\\out\\copy.exe -jc x y z w", u"/quiet -build C:\\out\\copy.exe", u"-build"}) {
    SCOPED_TRACE(pv::platform::ToUtf8(arguments));
    // "-Build" spelled with a capital, "-build" when it is not the first argument, and "-build"
    // alone are all not build requests. By contrast, "-build" with a target but too few arguments
    // gives code 1.
    EXPECT_EQ(Run(arguments), 100);  // the tool's "start-up goes on"
  }
  EXPECT_THAT(LogText(), Not(HasSubstr("[BuildFile]")));
  EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(FileBuilderTest, EachFailingStepHasItsCode) {
  std::string changed = SignedSettingsText();
  changed.replace(changed.find("\"b2c\""), 5, "\"b2b\"");
  WriteFile(MachineRoot() / "c/build/changed.json", changed);
  WriteFile(MachineRoot() / "c/build/invalid.json",
            ResignedSettings([](auto& d) { d["installerSettings"].erase("downloadMode"); }));

  struct Case {
    const char* name;
    std::u16string arguments;
    bool targetExistsBefore;
    int code;
    std::string log;
    bool targetAfter;
  };
  // Each failing step has its own code: 1 for a wrong argument count, 12 for an existing target, 3
  // for a missing settings path or a missing -jc, 9 for a bad signature, 4 for invalid settings
  // and 2 for a failed copy. Every one of them also logs "Build failed, code N".
  const std::vector<Case> cases = {
      {"3 arguments", u"-build C:\\out\\copy.exe", false, 1, "[BuildFile]: Bad command line arguments", false},
      {"6 arguments", u"-build C:\\out\\copy.exe -jc C:\\build\\app-config.json a", false, 1,
       "Bad command line arguments", false},
      {"target exists", BuildLine(ConfigPath(), u""), true, 12, "[BuildFile]: Target file is already exist ", true},
      {"no -jc", u"-build C:\\out\\copy.exe -jx C:\\build\\app-config.json a b", false, 3,
       "[BuildFile]: Path not found \n", false},
      {"settings missing", BuildLine(u"C:\\build\\none.json", u""), false, 3,
       "[BuildFile]: Path not found C:\\build\\none.json", false},
      {"bad signature", BuildLine(u"C:\\build\\changed.json", u""), false, 9,
       "[BuildFile]: Reading app config C:\\build\\changed.json", false},
      {"invalid settings", BuildLine(u"C:\\build\\invalid.json", u""), false, 4, "Build failed, code 4", false},
      {"target folder missing", u"-build C:\\nowhere\\copy.exe -jc C:\\build\\app-config.json a b \"uid=1\"", false, 2,
       "[BuildFile]: Failed to copy file, LastError ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the logs and the target before each case makes each case's checks see only its own
    // run.
    fs::remove_all(MachineRoot() / "c/logs");
    fs::remove(Target());
    // An existing target must survive with its "old" content, so the build never overwrites it.
    if (c.targetExistsBefore) WriteFile(Target(), "old");
    EXPECT_EQ(Run(c.arguments), c.code);
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr(c.log));
    EXPECT_THAT(log, HasSubstr("Build failed, code " + std::to_string(c.code)));
    EXPECT_EQ(fs::exists(Target()), c.targetAfter);
    if (c.targetExistsBefore) {
      EXPECT_EQ(ReadFile(Target()), "old");
    }
    // Nothing is copied before the inputs are known good.
    if (c.code != 2) {
      // Only the copy failure, code 2, gets as far as the copy step.
      EXPECT_THAT(log, Not(HasSubstr("Copying ")));
    }
  }
}

}  // namespace
}  // namespace ZundInstaller::Testing
