/*
 * Walks the one process-wide facade from uninitialised to initialised. Initialize cannot be
 * undone, so the test relies on nothing in this process having initialised it earlier. Reports
 * made before Initialize must reach nothing and leave the thank-you result empty. After
 * Initialize, both starts reach the backend and only the later thank-you address is recorded.
 */
#include "Installer/src/installer/statistics/StatImpl.h"

#include <vector>

#include <gtest/gtest.h>

namespace ZundInstaller {
namespace {

// One process-wide facade: the test walks it from not initialised to initialised.
TEST(StatImplTest, DropsReportsUntilTheAnalyticsArePluggedInThenPassesThemOn) {
  StatImpl& stat = StatImpl::Instance();
  // Both calls must return the same object.
  EXPECT_EQ(&stat, &StatImpl::Instance());
  EXPECT_FALSE(stat.IsInitialized());
  stat.OnAppOpen("parvantel.exe", false, "lost");
  stat.OnThankPage(u"https://go.example/install/");
  EXPECT_EQ(stat.GetThankPageResult(), u"");

  std::vector<AppOpenEvent> opened;
  std::vector<std::u16string> thanked;
  stat.Initialize({[&](const AppOpenEvent& event) { opened.push_back(event); },
                   [&](const std::u16string& address) {
                     thanked.push_back(address);
                     // This return value is what GetThankPageResult later gives back.
                     return std::u16string(u"1700000000");
                   }});
  EXPECT_TRUE(stat.IsInitialized());
  // The error text here must arrive empty, because the start succeeded.
  stat.OnAppOpen("parvantel.exe", true, "ignored for a successful start");
  stat.OnAppOpen("parvantel.exe", false, "Application not found!");
  stat.OnThankPage(u"https://go.example/install/?lang=en");

  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].status);
  EXPECT_EQ(opened[0].error, "");
  EXPECT_FALSE(opened[1].status);
  EXPECT_EQ(opened[1].name, "parvantel.exe");
  EXPECT_EQ(opened[1].error, "Application not found!");
  EXPECT_EQ(thanked, std::vector<std::u16string>{u"https://go.example/install/?lang=en"});
  EXPECT_EQ(stat.GetThankPageResult(), u"1700000000");
}

}  // namespace
}  // namespace ZundInstaller
