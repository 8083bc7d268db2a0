/*
 * Checks the error texts of the system-error helpers. FileErrorText answers from a fixed table of
 * codes. GetSystemErrorText and GetSystemErrorTextW prefer the system's own message for the code.
 * They fall back to that table when the language has no system messages. When neither source knows
 * the code, they return false and leave the caller's text as it was.
 */
#include "Support/src/utilities-lib/system_error_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr LANGID kEnglish = 0x0409;
constexpr LANGID kGerman = 0x0407;  // a language the machine has no system messages in

TEST(SystemErrorTextTest, BuiltInTexts) {
  const std::vector<std::pair<DWORD, std::string>> table = {
      {2, "File not found."},
      {3, "Path not found."},
      {5, "Access is denied."},
      {32, "File is used by another process."},
      {33, "Another process has locked a portion of the file."},
      {110, "Cannot open the device or file."},
      {112, "There is not enough space on the disk."},
      {1601, "The Windows Installer Service could not be accessed."},
      {1602, "User cancelled installation."},
      {1603, "Fatal error during installation."},
      {1604, "Installation suspended, incomplete."},
      {1612, "The installation source for this product is not available."},
      {1618, "Another installation is already in progress."},
      {1619, "The installation package could not be opened."},
      {1620, "The installation package is invalid."},
      {1622, "Error opening installation log file."},
      {1625, "This installation is forbidden by system policy."},
      {1632, "The Temp folder is on a drive that is full or is inaccessible."},
      {3010, "Changes will not be effective until the system is rebooted."},
      {3011, "Changes will not be effective until the service is restarted."},
  };
  for (const auto& [code, text] : table) EXPECT_EQ(FileErrorText(code), text) << code;
  // These include 0, neighbours of table entries (1, 4, 1605, 3012) and 259, which has a system
  // message but no built-in text, so the table has no entry for any of them.
  for (const DWORD other : {0u, 1u, 4u, 259u, 1605u, 3012u}) EXPECT_EQ(FileErrorText(other), "") << other;
}

TEST(SystemErrorTextTest, TheSystemsTrimmedMessageComesFirst) {
  // The text starts as the code so the check shows it was overwritten; 2 is also in the built-in
  // table, so the result proves the system message won.
  std::string text = "2";
  EXPECT_TRUE(GetSystemErrorText(2, text));
  EXPECT_EQ(text, "The system cannot find the file specified.");  // not the built-in wording
  EXPECT_TRUE(GetSystemErrorText(259, text));
  EXPECT_EQ(text, "No more data is available.");

  std::u16string wide = u"5";
  EXPECT_TRUE(GetSystemErrorTextW(5, wide, kEnglish));
  EXPECT_EQ(wide, u"Access is denied.");
  // The neutral language is the system's own, English here.
  EXPECT_TRUE(GetSystemErrorTextW(1618, wide, 0));
  EXPECT_EQ(wide, u"Another installation is already in progress. Complete that installation before proceeding with "
                  u"this install.");
}

TEST(SystemErrorTextTest, WithoutSystemMessagesOnlyTheBuiltInTextsRemain) {
  std::u16string text = u"2";
  EXPECT_TRUE(GetSystemErrorTextW(2, text, kGerman));
  EXPECT_EQ(text, u"File not found.");
  EXPECT_TRUE(GetSystemErrorTextW(3011, text, kGerman));
  EXPECT_EQ(text, u"Changes will not be effective until the service is restarted.");
  // 259 has no built-in text and German has no system message, so there is nothing to fall back
  // to; the call fails and this starting value must survive unchanged.
  text = u"259";
  EXPECT_FALSE(GetSystemErrorTextW(259, text, kGerman));
  EXPECT_EQ(text, u"259");
}

TEST(SystemErrorTextTest, AnUnknownCodeLeavesTheTextAlone) {
  // 12345 is neither in the table nor known to the system, in both the narrow and the wide
  // variant.
  std::string text = "12345";
  EXPECT_FALSE(GetSystemErrorText(12345, text));
  EXPECT_EQ(text, "12345");
  std::u16string wide = u"12345";
  EXPECT_FALSE(GetSystemErrorTextW(12345, wide, kEnglish));
  EXPECT_EQ(wide, u"12345");
}

}  // namespace
