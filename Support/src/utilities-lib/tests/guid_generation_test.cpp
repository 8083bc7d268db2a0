/*
 * Tests GUID texts. Creation times become hex stamps that are written into the last group of a
 * GUID. Fresh GUIDs are version 4 texts, and dated GUIDs carry the creation-time stamp of the
 * Windows folder. Registry forms are braced and upper case.
 */
#include "Support/src/utilities-lib/guid_generation.h"

#include <array>
#include <cstdint>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "Support/src/utilities-lib/guid_text.h"
#include "platform/machine/text.h"
#include "platform/provision/testing/provisioned_machine.h"

namespace {

using pv::platform::ToUtf8;

// The count of 100 ns intervals from 1601-01-01 to 1970-01-01, which is 11644473600 s × 10^7.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;

// For example, FileTimeAt(0) is the Unix epoch itself, which the table expects as "0".
std::int64_t FileTimeAt(std::int64_t unixSeconds) { return kUnixEpochAsFileTime + unixSeconds * 10000000; }

TEST(GuidTextTest, CreationTimeTexts) {
  struct Case {
    std::int64_t fileTime;
    const char16_t* text;
  } cases[] = {
      {FileTimeAt(1600000000), u"5F5E1000"},            // 2020-09-13 12:26:40 UTC
      {FileTimeAt(2147483647), u"7FFFFFFF"},            // 2038-01-19 03:14:07 UTC, the last positive second
      {FileTimeAt(2147483648), u"FFFFFFFF80000000"},    // one second later the count turns negative
      {0, u"49EF6F00"},                                 // unreadable attributes: the low bits of -11644473600
      {FileTimeAt(0), u"0"},
  };
  for (const auto& c : cases) EXPECT_EQ(GuidText::CreationTimeText(c.fileTime), c.text) << c.fileTime;
}

// The stamp overwrites the start of the last group and the rest of the group is kept. A stamp that
// is too long for the 12 characters, or an empty one, turns the whole group into zeros.
TEST(GuidTextTest, StampsTheLastGroup) {
  const std::u16string guid = u"0123ABCD-4567-4890-A1B2-C3D4E5F60718";
  EXPECT_EQ(GuidText::WithStamp(guid, u"5F5E1000"), u"0123ABCD-4567-4890-A1B2-5F5E10000718");
  EXPECT_EQ(GuidText::WithStamp(guid, u"FFFFFFFF80000000"), u"0123ABCD-4567-4890-A1B2-000000000000");
  EXPECT_EQ(GuidText::WithStamp(guid, u""), u"0123ABCD-4567-4890-A1B2-000000000000");
}

// A default byte array stands for a failed generation and gets a fixed text. That text still takes
// a stamp like any other.
TEST(GuidTextTest, AFailedGenerationHasItsOwnText) {
  EXPECT_EQ(GuidText::FromBytes({}), u"10000000-0000-0000-0000-000000000000");
  EXPECT_EQ(GuidText::WithStamp(GuidText::FromBytes({}), u"5F5E1000"), u"10000000-0000-0000-0000-5F5E10000000");
  const std::array<std::uint8_t, 16> bytes = {0x01, 0x23, 0xab, 0xcd, 0x45, 0x67, 0x48, 0x90,
                                              0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6, 0x07, 0x18};
  EXPECT_EQ(GuidText::FromBytes(bytes), u"0123ABCD-4567-4890-A1B2-C3D4E5F60718");
}

class GuidGenerationTest : public pv::testing::ProvisionedMachineTest {};

TEST_F(GuidGenerationTest, NewGuidsAreRandomVersion4Texts) {
  // The 4 marks version 4, and 8, 9, A or B marks the variant.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  const std::string first = ToUtf8(GenerateGuid(false));
  const std::string second = ToUtf8(GenerateGuid(false));
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  EXPECT_NE(first, second);
}

TEST_F(GuidGenerationTest, DatedGuidsShareTheWindowsFolderStamp) {
  const std::u16string stamp = GetWindowsFolderCreationTimeText();
  ASSERT_FALSE(stamp.empty());
  ASSERT_LE(stamp.size(), 12u);  // a folder made before 2038
  const std::u16string first = GenerateGuid(true);
  const std::u16string second = GenerateGuid(true);
  EXPECT_EQ(first.size(), 36u);
  // Offset 24 is the first character of the last group: 8+1+4+1+4+1+4+1.
  EXPECT_EQ(first.substr(24, stamp.size()), stamp);
  EXPECT_EQ(second.substr(24, stamp.size()), stamp);
  EXPECT_NE(first, second);
}

// Without a Windows folder the stamp is empty, so every dated GUID ends in twelve zeros.
TEST(GuidWithoutMachine, HasNoCreationTime) {
  pv::testing::TempMachineRoot root;  // nothing provisioned: no Windows folder
  EXPECT_EQ(GetWindowsFolderCreationTimeText(), u"");
  EXPECT_EQ(GenerateGuid(true).substr(24), u"000000000000");
}

TEST(GuidUtilTest, RegistryForms) {
  EXPECT_EQ(GuidUtil::GuidToString(GUID{}), u"{00000000-0000-0000-0000-000000000000}");
  const GUID guid = {0x0123abcd, 0x4567, 0x89ef, {0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6, 0x07, 0x18}};
  EXPECT_EQ(GuidUtil::GuidToString(guid), u"{0123ABCD-4567-89EF-A1B2-C3D4E5F60718}");
}

}  // namespace
