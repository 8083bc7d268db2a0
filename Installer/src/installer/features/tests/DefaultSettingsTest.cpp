// The post-install choices: shortcuts, the application's start and the thank-you page.

#include <filesystem>

#include <gtest/gtest.h>

#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/features/tests/FeatureMakerTest.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/OptionTypes.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/shell32/shell_records.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

namespace fs = std::filesystem;
using Testing::kDesktopLink;
using Testing::kQuickLaunchLink;

// Shares the forked-child setup of FeatureMakerTest and adds readers for the installation key's
// records and for the shell's execute log kept under the machine root.
class DefaultSettingsTest : public Testing::FeatureMakerTest {
 protected:
  static bool Recorded(const char16_t* value) {
    return RegistryWrapper::ValueExist(HKEY_CURRENT_USER, GetInstallationRegistryKey(), value);
  }
  std::vector<pv::platform::ShellExecuteRecord> Records() {
    return pv::platform::ReadShellExecuteRecords(MachineRoot());
  }
};

// With all three options chosen, one call writes both links and both records and starts the
// application once; the second call checks the once-per-process rule.
TEST_F(DefaultSettingsTest, ChosenShortcutsAndStartAreAppliedOnce) {
  InstallApplication();
  InInstaller(u"/show_thank_you=0", [&] {
    Options::Instance().SetInstallOptions(DesktopShortcut | QuickLaunchShortcut | RunAfterInstall);
    ExecDefaultSettings();
    EXPECT_TRUE(fs::exists(Linux(kDesktopLink)));
    EXPECT_TRUE(fs::exists(Linux(kQuickLaunchLink)));
    EXPECT_TRUE(Recorded(u"Desktop Shortcut"));
    EXPECT_TRUE(Recorded(u"Quick Launch Shortcut"));
    ASSERT_EQ(AppOpens().size(), 1u);
    EXPECT_TRUE(AppOpens()[0].status);

    // A second call does nothing, whatever the options say now.
    fs::remove(Linux(kDesktopLink));
    // Clearing the options and deleting a link exposes any second application of the choices: the
    // link would come back or the records would go.
    Options::Instance().SetInstallOptions(0);
    ExecDefaultSettings();
    EXPECT_FALSE(fs::exists(Linux(kDesktopLink)));
    EXPECT_TRUE(Recorded(u"Desktop Shortcut"));
    EXPECT_EQ(AppOpens().size(), 1u);
    // The single record is the application's start through the desktop shell; the thank-you page
    // is off by the /show_thank_you=0 switch.
    EXPECT_EQ(Records().size(), 1u) << "one start, no thank-you page";
  });
}

TEST_F(DefaultSettingsTest, ShortcutsNotChosenLoseTheirRecordButKeepTheirLinks) {
  InstallApplication();
  InInstaller(u"/show_thank_you=0", [&] {
    CreateDesktopShortcut();
    CreateQuickLaunchShortcut();
    // Options of 0 after the links exist: the choices are withdrawn from the key, yet no link is
    // deleted.
    Options::Instance().SetInstallOptions(0);
    ExecDefaultSettings();
    EXPECT_FALSE(Recorded(u"Desktop Shortcut"));
    EXPECT_FALSE(Recorded(u"Quick Launch Shortcut"));
    EXPECT_TRUE(fs::exists(Linux(kDesktopLink)));
    EXPECT_TRUE(fs::exists(Linux(kQuickLaunchLink)));
    EXPECT_TRUE(AppOpens().empty());
    EXPECT_TRUE(Records().empty());
  });
}

TEST_F(DefaultSettingsTest, TheThankYouPageCarriesTheInstallationIdAndNoEmptyEventTime) {
  InInstaller(u"/show_thank_you=1", [&] {
    Options::Instance().SetInstallOptions(0);
    const std::u16string id = InstallerSettingsImpl::Instance().GetOrGenerateInstallationID();
    ASSERT_FALSE(id.empty());
    ExecDefaultSettings();

    const std::u16string expected =
        u"https://go.example/r/install/PDF-Parvantel-9/?lang=en&uid=17&guid=" + id;
    ASSERT_EQ(ThankPages().size(), 1u);
    EXPECT_EQ(ThankPages()[0], expected);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].verb, u"open");
    EXPECT_EQ(records[0].file, expected);
    EXPECT_EQ(records[0].show, 8);  // SW_SHOWNA
    // The statistics answer nothing in a fresh child, so no eventTime parameter is appended.
    EXPECT_EQ(records[0].file.find(u"&eventTime="), std::u16string::npos);
    EXPECT_NE(LogText().find("[ExecDefaultSettings]: Navigate to " + pv::platform::ToUtf8(expected)),
              std::string::npos)
        << LogText();
  });
}

TEST_F(DefaultSettingsTest, AnEarlierThankYouResultIsPassedOnAsEventTime) {
  InInstaller(u"/show_thank_you=1", [&] {
    Options::Instance().SetInstallOptions(0);
    ThankPageAnswer() = u"1767225600";
    // This earlier thank-you event is the first address recorded and returns the canned answer,
    // which the page opened by ExecDefaultSettings then carries.
    StatImpl::Instance().OnThankPage(u"earlier");
    ExecDefaultSettings();
    ASSERT_EQ(ThankPages().size(), 2u);
    const std::u16string& address = ThankPages()[1];
    // The 21 trailing characters are the 11 of "&eventTime=" and the 10 digits of the answer.
    EXPECT_EQ(address.substr(address.size() - 21), u"&eventTime=1767225600");
  });
}

}  // namespace
}  // namespace ZundInstaller
