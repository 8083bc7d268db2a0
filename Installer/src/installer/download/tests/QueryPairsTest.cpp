/*
 * Checks the query-text helpers: appending a name=value pair, removing a named pair from the
 * arguments' params entry, and splitting params into separate entries.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/download/QueryPairs.h"

namespace ZundInstaller {
namespace {

TEST(QueryPairsTest, AppendAndRemove) {
  // An empty name or an empty value leaves the text as it was, and a trailing "&" is not doubled.
  EXPECT_EQ(AppendQueryPair(u"", u"a", u"1"), u"a=1");
  EXPECT_EQ(AppendQueryPair(u"x=1", u"a", u"1"), u"x=1&a=1");
  EXPECT_EQ(AppendQueryPair(u"x=1&", u"a", u"1"), u"x=1&a=1");
  EXPECT_EQ(AppendQueryPair(u"x=1", u"", u"1"), u"x=1");
  EXPECT_EQ(AppendQueryPair(u"x=1", u"a", u""), u"x=1");

  struct Case {
    std::u16string params;
    std::u16string expected;
  };
  // The pair is removed at the front, middle or end, or alone, and text without it comes back
  // unchanged.
  const std::vector<Case> cases = {
      {u"uid=1&mkey2=old&wid=2", u"uid=1&wid=2"},
      {u"mkey2=old", u""},
      {u"uid=1&mkey2=old", u"uid=1"},
      {u"mkey2=old&uid=1", u"uid=1"},
      {u"uid=1", u"uid=1"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    // The key is stored as "PARAMS", yet removal still finds it, so the lookup ignores case.
    DownloadArguments arguments{{u"PARAMS", c.params}};
    EXPECT_EQ(RemoveQueryPair(arguments, u"mkey2"), c.expected);
  }
  DownloadArguments none;
  // With no params entry the result is "", and an entry is left behind afterwards.
  EXPECT_EQ(RemoveQueryPair(none, u"mkey2"), u"");
  EXPECT_TRUE(none.contains(u"params"));
}

TEST(QueryPairsTest, ParsePairsIntoEntries) {
  // Pairs with an empty name or value are skipped, and params itself stays as it was.
  DownloadArguments arguments{{u"params", u"a=1&b=2&=x&c=&d=4"}};
  ParseQueryPairs(arguments, arguments[u"params"]);
  EXPECT_EQ(arguments[u"a"], u"1");
  EXPECT_EQ(arguments[u"b"], u"2");
  EXPECT_EQ(arguments[u"params"], u"a=1&b=2&=x&c=&d=4");
  EXPECT_FALSE(arguments.contains(u"c"));
}

}  // namespace
}  // namespace ZundInstaller
