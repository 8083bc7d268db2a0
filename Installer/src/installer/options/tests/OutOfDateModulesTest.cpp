/*
 * Tests how the options decide which installed modules are out of date. The inputs are the main
 * module's version, taken from the file name the download server returns for its link, and
 * optionally the newest local package version. ServeFileName fakes the server and counts queries.
 * StartMainModuleUpToDateCheck starts the check, and IsMainModuleUpToDate and GetOutOfDateModules
 * wait for it and share its single answer. Failures are reported through the fatal-error popup
 * service and are not cached, so the next call queries again.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/options/OptionsImpl.h"
#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller::Options {
using ZundInstaller::Main;
using ZundInstaller::Edit;
using ZundInstaller::Ocr;
namespace {

using Testing::BaseSettings;
using Testing::SignedText;

// This copies the seeded 64-bit main product with only its version replaced, so each test picks
// how far behind the installed main module is.
pv::platform::ProductRecord MainX64At(const std::u16string& version) {
  auto product = pv::platform::testing::MainX64();
  product.version = version;
  return product;
}

class OutOfDateModulesTest : public Testing::OptionsMachineTest {
 protected:
  // The download server answers the main module's link with `fileName`.
  void ServeFileName(const std::string& fileName) {
    // The link is only echoed back to contentInfo. The file name alone carries the version that
    // the options compare.
    Services().mainModuleDownloadLink = [] { return std::string("https://download.example/x64/module/main"); };
    // queries is counted atomically because the check started by StartMainModuleUpToDateCheck may
    // call this from another thread. The user-agent check ties the request to the HTTP settings
    // the options build.
    Services().contentInfo = [this, fileName](const std::shared_ptr<http::Settings>& settings, const std::string&) {
      ++queries;
      EXPECT_EQ(settings->GetUserAgent(), "PDF Parvantel 9 Installer 9.1.59.3267");
      http::ContentInfo info;
      info.fileName = fileName;
      return info;
    };
  }

  // This is read after the check to prove how many server queries a sequence of calls cost.
  std::atomic<int> queries{0};
};

TEST_F(OutOfDateModulesTest, NothingInstalledIsNothingOutOfDate) {
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    ServeFileName("pdf-parvantel9-startup-9.2.0.0-x64.msi");
    IOptions& options = Instance();
    options.StartMainModuleUpToDateCheck();
    EXPECT_TRUE(options.IsMainModuleUpToDate());
    // With nothing installed no module can be out of date, even though the server offers 9.2.0.0.
    EXPECT_EQ(options.GetOutOfDateModules(15, false, false, nullptr, false), 0u);
    EXPECT_EQ(queries.load(), 1);  // one query serves both
  });
}

TEST_F(OutOfDateModulesTest, SeveralThreadsMayWaitForTheCheck) {
  Seed({MainX64At(u"9.1.0.0")});
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    ServeFileName("pdf-parvantel9-startup-9.2.0.0-x64.msi");
    IOptions& options = Instance();
    options.StartMainModuleUpToDateCheck();
    std::vector<std::thread> waiters;
    std::atomic<int> outOfDate{0};
    for (int i = 0; i < 8; ++i) {
      waiters.emplace_back([&] { outOfDate += options.IsMainModuleUpToDate() ? 0 : 1; });
    }
    for (auto& waiter : waiters) waiter.join();
    EXPECT_EQ(outOfDate.load(), 8);
  });
}

TEST_F(OutOfDateModulesTest, OlderInstalledModulesAreReported) {
  Seed({MainX64At(u"9.1.0.0"), pv::platform::testing::EditX86()});
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    ServeFileName("pdf-parvantel9-startup-9.2.0.0-x64.msi");
    IOptions& options = Instance();
    options.StartMainModuleUpToDateCheck();
    EXPECT_FALSE(options.IsMainModuleUpToDate());
    // The module version is taken from the served file name, not from the installed product.
    EXPECT_EQ(options.GetModuleVersion(), u"9.2.0.0");
    Version newest;
    // Mask 15 covers both seeded modules, and both are older, so both are reported. The newest
    // version found is written through the pointer.
    EXPECT_EQ(options.GetOutOfDateModules(15, false, false, &newest, false), static_cast<std::uint32_t>(Main | Edit));
    EXPECT_EQ(newest, (Version{9, 2, 0, 0}));
    // Later calls without force keep the first answer, whatever they ask.
    EXPECT_EQ(options.GetOutOfDateModules(Ocr, false, false, nullptr, false), static_cast<std::uint32_t>(Main | Edit));
    // With the last argument true, the answer is recomputed for the requested mask alone (Edit).
    // No new server query is made: queries stays at 1.
    EXPECT_EQ(options.GetOutOfDateModules(Edit, false, false, nullptr, true), static_cast<std::uint32_t>(Edit));
    EXPECT_EQ(queries.load(), 1);
    // No further check once the main module is known to be out of date.
    options.StartMainModuleUpToDateCheck();
    // The main module is already known to be out of date, so restarting the check leaves that
    // answer.
    EXPECT_FALSE(options.IsMainModuleUpToDate());
  });
}

TEST_F(OutOfDateModulesTest, LocalPackagesOfferANewerVersion) {
  Seed({MainX64At(u"9.1.0.0"), pv::platform::testing::EditX86()});
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    // The server offers the version that is already installed, so only the local package can make
    // the modules out of date.
    ServeFileName("pdf-parvantel9-startup-9.1.0.0-x64.msi");
    Services().maxLocalPackageVersion = [] { return std::u16string(u"9.3.0.0"); };
    IOptions& options = Instance();
    options.StartMainModuleUpToDateCheck();
    EXPECT_TRUE(options.IsMainModuleUpToDate());
    // When the server offers nothing newer, the version reported is the one installed for the
    // 64-bit product.
    EXPECT_EQ(options.GetModuleVersion(), u"9.1.0.0");  // from the installed 64-bit product
    Version newest;
    EXPECT_EQ(options.GetOutOfDateModules(15, false, true, &newest, false), static_cast<std::uint32_t>(Main | Edit));
    EXPECT_EQ(newest, (Version{9, 3, 0, 0}));
  });
}

TEST_F(OutOfDateModulesTest, AServerFailureIsReportedAndNotKept) {
  Seed({MainX64At(u"9.1.0.0")});
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    std::vector<std::pair<std::int64_t, std::string>> popups;
    Services().showFatalErrorPopup = [&](std::int64_t code, const std::string& message) {
      popups.emplace_back(code, message);
    };
    Services().mainModuleDownloadLink = [] { return std::string("https://download.example/x64/module/main"); };
    Services().contentInfo = [this](const std::shared_ptr<http::Settings>&, const std::string&) -> http::ContentInfo {
      // Only the first query fails, which lets the test tell a cached failure apart from a retried
      // one.
      if (++queries == 1) throw http::connection_error(7, "Couldn't connect to server");
      http::ContentInfo info;
      info.fileName = "main-9.2.0.0.msi";
      return info;
    };
    IOptions& options = Instance();
    {
      pv::testing::ExpectLog expect(1, 0);
      // The failure returns kModulesCheckFailed and logs exactly what the ExpectLog counts allow
      // while it is in scope.
      EXPECT_EQ(options.GetOutOfDateModules(15, true, false, nullptr, false), kModulesCheckFailed);
    }
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], (std::pair<std::int64_t, std::string>{7, "Couldn't connect to server"}));
    EXPECT_EQ(options.GetOutOfDateModules(15, true, false, nullptr, false), static_cast<std::uint32_t>(Main));
    EXPECT_EQ(queries.load(), 2);
  });
  InChildProcess([&] {
    // contentInfo is never set in this child, so every server lookup fails.
    Start(u"", SignedText(BaseSettings()));  // no HTTP client at all
    pv::testing::ExpectLog expect(2, 0);
    IOptions& options = Instance();
    EXPECT_EQ(options.GetOutOfDateModules(15, true, false, nullptr, false), kModulesCheckFailed);
    options.StartMainModuleUpToDateCheck();
    // A check that could not reach the server leaves the main module reported as up to date.
    EXPECT_TRUE(options.IsMainModuleUpToDate());
  });
}

}  // namespace
}  // namespace ZundInstaller::Options
