/*
 * Tests the build-time input steps. GetAppConfigContent reads a configuration file, checks its
 * signatures and validator rules, and returns a result code and the accepted text, writing
 * failures to the error log named by /js-err-log when a code variable is given.
 * GetDownloadParamsText takes the text after the seventh command-line argument, and
 * ParseDownloadParams turns quoted name=value pairs into a JSON object. The fixture writes each
 * document to the same file under the machine root, so each case overwrites the previous one.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Installer/src/installer/settings/FileBuilderInputs.h"
#include "Installer/src/installer/settings/tests/embedded/EmbeddedTestSupport.h"
#include "Installer/src/installer/startup/command_line.h"

namespace ZundInstaller::Testing {
namespace {

// Configuration files for a build, checked against the validator this executable carries.
class AppConfigContentTest : public EmbeddedSettingsTest {
 protected:
  // Writes the text to the fixed config file and returns the file's Windows path, which is the
  // form GetAppConfigContent takes.
  std::u16string Config(const std::string& text) const {
    const fs::path path = MachineRoot() / "c/build/App Config.json";
    WriteFile(path, text);
    return pv::platform::ToWindowsPath(path);
  }
  fs::path ErrorLog() const { return MachineRoot() / "c/build/errors.log"; }
  // Builds a "-build" line with five more arguments, followed by the error-log switch. With quoted
  // set, the path is wrapped in double quotes, as in /js-err-log="…\errors.log".
  CommandLine WithErrorLog(bool quoted = false) const {
    const std::u16string path = pv::platform::ToWindowsPath(ErrorLog());
    return CommandLine(u"setup.exe -build a b c d e /js-err-log=" + (quoted ? u"\"" + path + u"\"" : path));
  }
};

TEST_F(AppConfigContentTest, ResultCodesTextsAndErrorLog) {
  const std::string signedText = SignedSettingsText();
  std::string changed = signedText;
  // Swaps "b2c" for "b2b"; the five characters replaced include both quotes. The signed content
  // changes while the signatures stay as they were.
  changed.replace(changed.find("\"b2c\""), 5, "\"b2b\"");
  std::string truncatedSignature = signedText;
  // Erasing the two characters at the last ==" removes Base64 padding from the document's last
  // padded value.
  truncatedSignature.erase(truncatedSignature.rfind("==\""), 2);
  // ResignedSettings signs the changed document again, so its signatures are good and only the
  // validator can reject it.
  const std::string withoutDownloadMode =
      ResignedSettings([](auto& d) { d["installerSettings"].erase("downloadMode"); });
  const std::string breakingARule =
      ResignedSettings([](auto& d) { d["installerSettings"]["show"]["window"]["emailCollection"] = 1; });

  struct Case {
    const char* name;
    std::string text;
    int code;
    std::string log;
  };
  // Text after the document is accepted and returned unchanged. A JSON array counts as a bad
  // signature, while text that is not JSON counts as invalid and writes no log line.
  const std::vector<Case> cases = {
      {"valid", signedText, AppConfigAccepted, ""},
      {"valid, trailing text ignored", signedText + "\n# built by hand", AppConfigAccepted, ""},
      {"changed after signing", changed, AppConfigBadSignature, "Error: bad signature of the json file.\r\n"},
      {"truncated Base64", truncatedSignature, AppConfigBadSignature, "Error: bad signature of the json file.\r\n"},
      {"no object", "[1, 2]", AppConfigBadSignature, "Error: bad signature of the json file.\r\n"},
      {"schema violation", withoutDownloadMode, AppConfigInvalid,
       "Error. \"installerSettings.downloadMode\" - is absent\r\n"},
      {"no JSON", "{\"applicationSettings\": ", AppConfigInvalid, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ReadFile of a missing file yields empty text, so removing the log first makes an empty
    // expected log mean that nothing was written.
    fs::remove(ErrorLog());
    // The text starts out non-empty so the test sees that every failing call clears it.
    std::string text = "left over";
    int code = -1;
    GetAppConfigContent(Config(c.text), text, &code, WithErrorLog());
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(text, c.code == AppConfigAccepted ? c.text : "");
    EXPECT_EQ(ReadFile(ErrorLog()), c.log);
  }

  // A broken rule is reported with the whole rule.
  std::string text;
  int code = -1;
  // The quoted form of the log path must work too.
  GetAppConfigContent(Config(breakingARule), text, &code, WithErrorLog(true));
  EXPECT_EQ(code, AppConfigInvalid);
  EXPECT_THAT(ReadFile(ErrorLog()), ::testing::StartsWith("Rule processing failed:\n {\n"));
}

TEST_F(AppConfigContentTest, UnreadableFilesAndCallsWithoutCode) {
  std::string text = "left over";
  int code = -1;
  // A missing file and a folder both give AppConfigUnreadable, and neither creates the error log.
  GetAppConfigContent(u"C:\\build\\missing.json", text, &code, WithErrorLog());
  EXPECT_EQ(code, AppConfigUnreadable);
  EXPECT_EQ(text, "");
  fs::create_directories(MachineRoot() / "c/build/folder.json");
  GetAppConfigContent(u"C:\\build\\folder.json", text, &code, WithErrorLog());
  EXPECT_EQ(code, AppConfigUnreadable);
  EXPECT_FALSE(fs::exists(ErrorLog()));

  // Without a code variable a bad signature leaves no log file; the text is still empty.
  std::string changed = SignedSettingsText();
  changed.replace(changed.find("\"b2c\""), 5, "\"b2b\"");
  GetAppConfigContent(Config(changed), text, nullptr, WithErrorLog());
  EXPECT_EQ(text, "");
  EXPECT_FALSE(fs::exists(ErrorLog()));
  // A command line without /js-err-log, together with a null code pointer, still returns a valid
  // document as its text.
  GetAppConfigContent(Config(SignedSettingsText()), text, nullptr, CommandLine(u"setup.exe -build"));
  EXPECT_EQ(text, SignedSettingsText());
}

TEST(DownloadParamsTextTest, TextAfterTheSeventhArgument) {
  struct Case {
    std::u16string raw;
    std::vector<std::u16string> arguments;
    std::u16string expected;
  };
  // These are the seven parsed arguments. The pair text is whatever follows the seventh, "six", in
  // the raw line.
  const std::vector<std::u16string> seven = {u"setup.exe", u"-build", u"in.exe", u"out.exe", u"cfg.json", u"5", u"six"};
  const std::vector<Case> cases = {
      {u"setup.exe -build in.exe out.exe cfg.json 5 six \"uid\"=\"1\" \"wid\"=\"2\"", seven,
       u" \"uid\"=\"1\" \"wid\"=\"2\""},
      {u"setup.exe -build in.exe out.exe cfg.json 5 six", seven, u""},
      {u"setup.exe -build in.exe out.exe cfg.json 5", {seven.begin(), seven.end() - 1}, u""},
      // The sixth argument is looked for first, so an earlier "six" does not count.
      {u"six.exe -build in.exe out.exe cfg.json 5 six \"a\"=\"b\"", seven, u" \"a\"=\"b\""},
      {u"setup.exe -build in.exe out.exe cfg.json 5 \"six\"\"a\"=\"b\"", seven, u" \"a\"=\"b\""},
      {u"setup.exe -build in.exe out.exe cfg.json five six \"a\"=\"b\"", seven, u""},
      {u"setup.exe -build in.exe out.exe cfg.json 5 six \"a\"=\"1\" /js-err-log=C:\\Err.log \"b\"=\"2\"", seven,
       u" \"a\"=\"1\" \"b\"=\"2\""},
      {u"setup.exe -build in.exe out.exe cfg.json 5 six/js-err-log=e.log", seven, u""},
  };
  // The kept text begins with its space. A /js-err-log switch is cut out together with the space
  // before it. If the raw line lacks the sixth argument's text, for example "five" in place of
  // "5", or there are fewer than seven arguments, the result is empty.
  for (const auto& c : cases) {
    EXPECT_EQ(GetDownloadParamsText(c.arguments, CommandLine(c.raw)), c.expected)
        << std::string(c.raw.begin(), c.raw.end());
  }
}

TEST(ParseDownloadParamsTest, QuotedPairsBecomeStrings) {
  struct Case {
    std::u16string text;
    std::string json;
  };
  // Only quoted name=value tokens are taken, and "b-c=x y" is dropped. Names are case-sensitive,
  // so "UID" and "uid" stay separate while a later "uid=4" replaces "uid=1". Keys come out sorted
  // with two-space indentation, and pairs with an empty name are skipped.
  const std::vector<Case> cases = {
      {u"\"A=1\" \"b-c=x y\"", "{\n  \"A\": \"1\"\n}"},
      {u"", "{}"},
      {u"uid=1 wid=2", "{}"},
      {u" \"wid=2\" \"uid=1\" \"UID=3\" \"uid=4\"", "{\n  \"UID\": \"3\",\n  \"uid\": \"4\",\n  \"wid\": \"2\"\n}"},
      {u"\"redirector_link=https://go.example/redirect/?a=b\"",
       "{\n  \"redirector_link\": \"https://go.example/redirect/?a=b\"\n}"},
      {u"\"k=Grüße\"", "{\n  \"k\": \"Grüße\"\n}"},
      {u"\"==\" \"=x\"", "{}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDownloadParams(c.text), c.json) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace ZundInstaller::Testing
