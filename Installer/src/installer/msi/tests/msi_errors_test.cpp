/*
 * Tests how a code is found in message text and that code and message survive throwing, catching
 * as std::runtime_error and copying. It also tests that exec and custom errors take their texts
 * from the replaceable system-text source and UI translator. The fixture installs a fake
 * system-text source, and TearDown clears both hooks.
 */
#include "Installer/src/installer/msi/msi_errors.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/msi/error_texts.h"

namespace MSIInstaller {
namespace {

TEST(MsiErrorCodeFromText, FindsTheNamedOrFirstNumber) {
  // Named ERROR_ constants win over plain digits, so the (2) after a name is ignored. Of the two
  // names, ERROR_INVALID_PARAMETER wins though it comes later in the text. Without a name the
  // first number counts with leading zeros dropped, and one beyond int32 gives 0.
  const std::vector<std::pair<const char16_t*, std::int32_t>> cases = {
      {u"MsiOpenDatabase: ERROR_CREATE_FAILED", 1631},
      {u"ERROR_OPEN_FAILED, ERROR_INVALID_PARAMETER", 87},  // the named codes go first, in order
      {u"ERROR_OPEN_FAILED (2)", 110},
      {u"Install failed with 1603, step 2", 1603},
      {u"code 0042", 42},
      {u"no number here", 0},
      {u"", 0},
      {u"2147483647", 2147483647},
      {u"99999999999 does not fit", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(MsiErrorCodeFromText(text), code) << code;
}

TEST(MsiError, CarriesCodeAndMessageThroughCopiesAndTheBaseClass) {
  try {
    throw MsiCustomError(16207, u"Fatal: caf\u00e9 \u2013 done");
  } catch (const std::runtime_error& error) {
    // what() holds the message as UTF-8, so the two non-ASCII characters become multi-byte
    // sequences.
    EXPECT_STREQ(error.what(), "Fatal: caf\xc3\xa9 \xe2\x80\x93 done");
    // The code and the UTF-16 message are reached only through the MSI base class, found by
    // dynamic_cast.
    const auto* msi = dynamic_cast<const MsiBaseException*>(&error);
    ASSERT_NE(msi, nullptr);
    const MsiBaseException copy = *msi;
    EXPECT_EQ(copy.code, 16207);
    EXPECT_EQ(copy.message, u"Fatal: caf\u00e9 \u2013 done");
  }
  // Raised with code 0, the code comes from the text.
  EXPECT_EQ(MsiError(0, u"failed: ERROR_INVALID_PARAMETER").code, 87);
  EXPECT_EQ(MsiError(0, u"").code, 0);
  // A nonzero code is kept even when the text holds another number.
  EXPECT_EQ(MsiError(1603, u"error 5").code, 1603);
}

class ErrorTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Knows only codes 5 and 1603; returning false makes FormatSystemError fall back to the
    // decimal code, as 12345 shows.
    SetSystemErrorTextSource([](std::uint32_t code, std::string& text) {
      static const std::map<std::uint32_t, std::string> messages = {{5, "Access is denied."},
                                                                    {1603, "Fatal error during installation."}};
      const auto found = messages.find(code);
      if (found == messages.end()) return false;
      text = found->second;
      return true;
    });
  }
  void TearDown() override {
    // Both hooks are global, so they are reset here to keep later tests on the defaults.
    SetSystemErrorTextSource(nullptr);
    SetUiTextTranslator(nullptr);
  }
};

TEST_F(ErrorTextsTest, ExecErrorsTakeTheSystemTextOfTheirExitCode) {
  EXPECT_EQ(FormatSystemError(0), "0");
  EXPECT_EQ(FormatSystemError(5), "Access is denied.");
  EXPECT_EQ(FormatSystemError(12345), "12345");

  const MsiExecError error(1603);
  EXPECT_EQ(error.code, 1603);
  EXPECT_EQ(error.message, u"Fatal error during installation.");
  EXPECT_STREQ(error.what(), "Fatal error during installation.");

  // Without a source of its own the family takes the utilities library's English texts.
  SetSystemErrorTextSource(nullptr);
  EXPECT_EQ(FormatSystemError(2), "The system cannot find the file specified.");
  EXPECT_EQ(FormatSystemError(0), "0");
}

TEST_F(ErrorTextsTest, CustomErrorsHaveTheirCodesAndTranslatedTexts) {
  struct Case {
    MsiCustomError error;
    std::int32_t code;
    std::u16string message;
  };
  // Built by a function, not once, because texts are translated when an error is constructed. The
  // second loop needs new errors made after the translator is set.
  auto cases = [] {
    return std::vector<Case>{
        {MsiCustomError_SignatureInvalid(true), 16201, u"Installer signature is invalid."},
        {MsiCustomError_SignatureInvalid(false), 16201, u"Module signature is invalid."},
        {MsiCustomError_AlreadyInstalled(), 16202,
         u"Module has already been installed (the same or higher version)."},
        {MsiCustomError_NoSpace(u"Out of disk space on C:"), 16203, u"Out of disk space on C:"},
        {MsiCustomError_VersionMismatch(), 16204, u"Version doesn't match"},
        {MsiCustomError_MainNotInstalled(), 16205, u"Main module is not installed."},
        {MsiCustomError_Warning(u"Could not write value"), 16206, u"Could not write value"},
    };
  };
  for (const auto& c : cases()) {
    EXPECT_EQ(c.error.code, c.code);
    EXPECT_EQ(c.error.message, c.message) << c.code;
  }

  // Texts of its own go through the translator; texts the caller gives stay as given.
  SetUiTextTranslator([](std::u16string_view text) { return u"[de] " + std::u16string(text); });
  for (const auto& c : cases()) {
    // 16203 and 16206 carry the caller's text, which is not translated.
    const bool ownText = c.code != 16203 && c.code != 16206;
    EXPECT_EQ(c.error.message, ownText ? u"[de] " + c.message : c.message) << c.code;
  }
}

}  // namespace
}  // namespace MSIInstaller
