/*
 * Tests version parsing over both character widths, version ordering, and the trusted-publisher
 * list's built-in entries and its growth under concurrent appends.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/catalogue/trusted_publishers.h"
#include "Installer/src/installer/catalogue/version.h"

namespace ZundInstaller {
namespace {

TEST(Version, ParsesFourNumbersWithAnySeparatorOrNothing) {
  struct Case {
    const char* text;
    Version expected;
  };
  // Worked case: "1234567" passes the pattern check by splitting its digits as 1|2|3|4|5|6|7, with
  // 2, 4 and 6 as separators. Reading is greedy, though, so the first number takes all seven
  // digits and the next separator skip finds nothing, leaving the rest at zero.
  const std::vector<Case> cases = {
      {"9.1.59.3267", {9, 1, 59, 3267}},
      {"9.1.59.3267.1", {9, 1, 59, 3267}},
      {"9.1.59.3267 beta", {9, 1, 59, 3267}},
      {"9-1-59-3267", {9, 1, 59, 3267}},
      {"pdf-parvantel9-startup-9.1.59.3267-x64.msi", {}},  // the whole text must match
      {"9.1.59", {}},
      {"v9.1.59.3267", {}},
      {"", {}},
      {"1.2.3.", {}},
      // A digit may stand as the separator; the numbers are then read greedily.
      {"1234567", {1234567, 0, 0, 0}},
      {"4294967296.1.2.3", {}},  // too large: nothing read
      {"1.4294967296.2.3", {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Version::Parse(std::string_view(c.text)), c.expected) << c.text;
    // Widens each ASCII case character by character so the UTF-16 overload gets the same input.
    std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(Version::Parse(std::u16string_view(wide)), c.expected) << c.text;
  }
  // Any one character, here a non-ASCII middle dot, may separate the numbers.
  EXPECT_EQ(Version::Parse(u"9\u00b71\u00b759\u00b73267"), (Version{9, 1, 59, 3267}));
  EXPECT_EQ(kInstallerVersion.ToString(), "9.1.59.3267");
}

TEST(Version, ComparesPartByPart) {
  EXPECT_LT((Version{9, 1, 59, 3267}), (Version{9, 2, 0, 0}));
  EXPECT_LT((Version{9, 1, 59, 3267}), (Version{9, 1, 59, 3268}));
  EXPECT_GT((Version{10, 0, 0, 0}), (Version{9, 99, 99, 99}));
  // An unparsable text gives the default 0.0.0.0.
  EXPECT_EQ(Version{}, Version::Parse("nothing"));
}

TEST(TrustedPublishers, StartsWithTheMakersSubjectsAndOnlyGrows) {
  const auto& builtIn = TrustedPublishers::BuiltIn();
  ASSERT_EQ(builtIn.size(), 3u);
  for (const auto& subject : builtIn) {
    EXPECT_TRUE(subject.starts_with(u"C=DE, "));
    EXPECT_TRUE(subject.ends_with(u", O=Tarnwick GmbH, CN=Tarnwick GmbH") ||
                subject.ends_with(u", OU=Tarnwick GmbH, CN=Tarnwick GmbH"));
  }
  auto& list = TrustedPublishers::Instance();
  // Instance is one object per process, so earlier appends may already be there; only the first
  // three entries are compared.
  const auto before = list.Entries();
  EXPECT_EQ(std::vector<std::u16string>(before.begin(), before.begin() + 3), builtIn);

  // Four threads each append 100 one-entry lists, so exactly 400 entries must be added. Every
  // reader's copy holds at least the three built-in entries plus one appended entry.
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&list] {
      for (int j = 0; j < 100; ++j) {
        list.Append({u"CN=Extra"});
        EXPECT_GE(list.Entries().size(), 4u);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(list.Entries().size(), before.size() + 400);
}

}  // namespace
}  // namespace ZundInstaller
