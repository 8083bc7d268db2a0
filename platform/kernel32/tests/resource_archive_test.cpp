/*
 * Checks the resource archive format and the executable layout that carries it. Serializing and
 * then parsing keeps each entry's type, name, language and bytes. The parser refuses every
 * truncation and an extra trailing byte, and a corrupted byte must not make it read outside the
 * block. Lookup matches text keys without regard to case and reports whether the type or the name
 * was missing. SplitExecutable finds the archive and signature blocks appended after the image,
 * working back from the end of the file.
 */
#include "platform/kernel32/resource_archive.h"

#include <gtest/gtest.h>

#include "platform/kernel32/executable_layout.h"

namespace pv::platform {
namespace {

// Views the characters as bytes without copying, so the span is valid only while the text lives;
// every caller here passes a string literal.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<ResourceEntry> SampleEntries() {
  // The three entries cover a text type with a numbered name, a text type with a text name, and a
  // numbered type with language 1033 and empty data, so both key kinds and zero-length data go
  // through the format.
  return {{ResourceKey::Text(u"SETTINGS"), ResourceKey::Number(10005), 0, Bytes("{\"a\":1}")},
          {ResourceKey::Text(u"UI-DATA"), ResourceKey::Text(u"UI/MAIN.HTM"), 0, Bytes("<html/>")},
          {ResourceKey::Number(16), ResourceKey::Number(1), 1033, Bytes("")}};
}

TEST(ResourceArchive, RoundTripsKeysLanguagesAndBytes) {
  const auto block = SerializeResourceArchive(SampleEntries());
  const auto parsed = ParseResourceArchive(block);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 3u);
  const auto expected = SampleEntries();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE((*parsed)[i].type.Matches(expected[i].type)) << i;
    EXPECT_TRUE((*parsed)[i].name.Matches(expected[i].name)) << i;
    EXPECT_EQ((*parsed)[i].language, expected[i].language) << i;
    EXPECT_TRUE(std::equal((*parsed)[i].data.begin(), (*parsed)[i].data.end(), expected[i].data.begin(),
                           expected[i].data.end()))
        << i;
  }
}

TEST(ResourceArchive, RefusesEveryTruncationAndSurvivesEveryCorruptByte) {
  const auto block = SerializeResourceArchive(SampleEntries());
  for (std::size_t size = 0; size < block.size(); ++size) {
    // Every prefix shorter than the whole block, including the empty one, must fail to parse.
    EXPECT_FALSE(ParseResourceArchive(std::span(block).first(size))) << size;
  }
  auto longer = block;
  // One extra byte must also be refused, so only the exact length parses.
  longer.push_back(0);
  EXPECT_FALSE(ParseResourceArchive(longer));
  for (std::size_t i = 0; i < block.size(); ++i) {
    // Each byte in turn is overwritten with a low, a middle and a high value. The parse results
    // are ignored because only staying inside the block is being exercised.
    for (const std::uint8_t value : {0x00, 0x7F, 0xFF}) {
      auto corrupt = block;
      corrupt[i] = value;
      (void)ParseResourceArchive(corrupt);  // must stay within the block whatever it says
    }
  }
}

TEST(ResourceArchive, LooksUpTypesWithoutCaseAndTellsWhatIsMissing) {
  auto entries = SampleEntries();
  // These two entries share type and name and differ only in language. The case that expects
  // "neutral" shows that the language-0 entry wins even though the 1031 entry comes first.
  entries.push_back({ResourceKey::Text(u"SETTINGS"), ResourceKey::Number(10007), 1031, Bytes("german")});
  entries.push_back({ResourceKey::Text(u"SETTINGS"), ResourceKey::Number(10007), 0, Bytes("neutral")});
  struct Case {
    ResourceKey type, name;
    const char* expected;  // bytes, or the error
  };
  // A text key spelled in digits, Text(u"10005"), does not match the numbered name 10005 and fails
  // as "name". Number(10) as the type fails as "type" against the text type SETTINGS.
  const Case cases[] = {
      {ResourceKey::Text(u"settings"), ResourceKey::Number(10005), "{\"a\":1}"},
      {ResourceKey::Text(u"Settings"), ResourceKey::Number(10007), "neutral"},
      {ResourceKey::Text(u"ui-data"), ResourceKey::Text(u"ui/main.htm"), "<html/>"},
      {ResourceKey::Text(u"SETTINGS"), ResourceKey::Text(u"10005"), "name"},
      {ResourceKey::Text(u"SETTINGS"), ResourceKey::Number(1), "name"},
      {ResourceKey::Number(10), ResourceKey::Number(10005), "type"},
      {ResourceKey::Text(u"DOWNLOAD"), ResourceKey::Number(10000), "type"},
  };
  for (const auto& c : cases) {
    ResourceLookupError error = ResourceLookupError::kNone;
    const ResourceEntry* entry = FindResourceEntry(entries, c.type, c.name, error);
    // A found entry yields its bytes. Otherwise kTypeNotFound becomes "type" and any other error
    // becomes "name", so each case is checked against one of three outcomes.
    const std::string seen = entry ? std::string(entry->data.begin(), entry->data.end())
                                   : (error == ResourceLookupError::kTypeNotFound ? "type" : "name");
    EXPECT_EQ(seen, c.expected) << c.type.Describe() << " " << c.name.Describe();
  }
}

TEST(ExecutableLayout, FindsTheAppendedBlocksFromTheEnd) {
  const std::vector<std::uint8_t> image = {0x7F, 'E', 'L', 'F', 1, 2, 3};
  std::vector<std::uint8_t> file = image;
  AppendBlock(file, Bytes("archive"), kResourceArchiveMagic);
  // The size taken before the signature is appended, which is the image plus the archive block.
  // signed_bytes must cover exactly this much.
  const std::size_t signed_size = file.size();
  AppendBlock(file, Bytes("signature"), kSignatureMagic);

  const auto layout = SplitExecutable(file);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->image.size(), image.size());
  ASSERT_TRUE(layout->archive && layout->signature);
  EXPECT_EQ(std::string(layout->archive->begin(), layout->archive->end()), "archive");
  EXPECT_EQ(std::string(layout->signature->begin(), layout->signature->end()), "signature");
  EXPECT_EQ(layout->signed_bytes.size(), signed_size);

  // An image with nothing appended splits into the whole image and no blocks.
  const auto plain = SplitExecutable(image);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->archive || plain->signature);
  EXPECT_EQ(plain->image.size(), image.size());

  // A trailer that claims more than the file holds, at either block, is corrupt.
  for (const std::size_t at : {file.size() - 1, signed_size - 1}) {
    // file.size() - 1 lands in the signature block's trailer and signed_size - 1 in the archive
    // block's trailer, because the archive block ends where signed_size was taken.
    auto corrupt = file;
    corrupt[at] = 0x40;
    EXPECT_FALSE(SplitExecutable(corrupt)) << at;
  }
  // Every prefix of the layered file is split only to exercise bounds. The result is not checked.
  for (std::size_t size = 0; size < file.size(); ++size) (void)SplitExecutable(std::span(file).first(size));
}

}  // namespace
}  // namespace pv::platform
