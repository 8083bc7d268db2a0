/*
 * Tests small installer helpers: the fixed installer file name, the UTF-8 text of a COM error, and
 * ParseErrorCode's reading of a number or a known error name in free text.
 */
#include <string>

#include <gtest/gtest.h>

#include "Support/src/utilities-lib/com_error_text.h"
#include "Support/src/utilities-lib/error_code_from_text.h"
#include "Support/src/utilities-lib/installer_file_name.h"
#include "platform/include/comdef.h"
#include "platform/include/oleauto.h"
#include "platform/machine/text.h"

namespace {

TEST(InstallerFileNameTest, IsTheCanonicalName) {
  EXPECT_EQ(GetInstallerFileName(), u"PDF_Parvantel_9_Installer.exe");
  EXPECT_EQ(GetInstallerFileName().size(), 29u);
}

// Error information with a description, as a failing COM server leaves it.
IErrorInfo* ErrorInfoSaying(const char16_t* description) {
  ICreateErrorInfo* create = nullptr;
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(const_cast<char16_t*>(description));
  IErrorInfo* info = nullptr;
  EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  create->Release();
  return info;
}

TEST(ComErrorTextTest, TheSystemMessageWithoutErrorInformation) {
  const _com_error error(E_ACCESSDENIED);
  EXPECT_EQ(ComErrorText(error), pv::platform::ToUtf8(error.ErrorMessage()));
  EXPECT_FALSE(ComErrorText(error).empty());
  // Without a system message, the text _com_error composes for the code is used.
  EXPECT_EQ(ComErrorText(_com_error(static_cast<HRESULT>(0x80040205))), "IDispatch error #5");
}

TEST(ComErrorTextTest, TheDescriptionWinsOverTheSystemMessage) {
  const _com_error error(E_ACCESSDENIED, ErrorInfoSaying(u"The task folder is locked \u00e9"));
  // The description is converted to UTF-8, so é arrives as the two bytes C3 A9.
  EXPECT_EQ(ComErrorText(error), "The task folder is locked \xc3\xa9");
}

TEST(ComErrorTextTest, AnEmptyDescriptionFallsBackToTheSystemMessage) {
  const _com_error error(E_ACCESSDENIED, ErrorInfoSaying(u""));
  EXPECT_EQ(ComErrorText(error), pv::platform::ToUtf8(error.ErrorMessage()));
}

// A known name beats any digits, and the two-name cases fix which name wins. A minus sign is
// ignored. Digits that overflow give 0 rather than a later number. Text with no digits and no
// known name gives 0.
TEST(ParseErrorCodeTest, Texts) {
  struct Case {
    const char16_t* text;
    std::int32_t code;
  } cases[] = {
      {u"Installation failed with 1603 (fatal error)", 1603},
      {u"1603", 1603},
      {u"code: 1618; retry 3", 1618},
      {u"ERROR_OPEN_FAILED after 1603", 110},
      {u"ERROR_OPEN_FAILED, ERROR_CREATE_FAILED", 1631},
      {u"ERROR_INVALID_PARAMETER or ERROR_OPEN_FAILED", 87},
      {u"error_open_failed", 0},  // the names are matched with their case
      {u"offset -5", 5},
      {u"99999999999 then 7", 0},
      {u"2147483647", 2147483647},
      {u"no digits at all", 0},
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseErrorCode(c.text), c.code) << pv::platform::ToUtf8(c.text);
}

}  // namespace
