/*
 * Tests how Options works out the available feature masks of the main and create modules from
 * registry values and files on a simulated machine. The parent process seeds the registry and
 * files, and a child process then starts Options, so the singleton reads the seeded state when it
 * begins. The tests also check how module names map to flags and module lists, and how the chosen
 * features become text and a statistics report that runs once per process. The masks are compared
 * as whole numbers: the tests pin down which bits appear or vanish as the machine changes, not
 * what each bit means.
 */
#include <mutex>
#include <tuple>

#include <gtest/gtest.h>

#include "Installer/src/installer/options/OptionsImpl.h"
#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "tests/support/log_counter.h"
#include "win-common/src/office_detection.h"

namespace ZundInstaller::Options {
namespace {

using Testing::BaseSettings;
using Testing::Json;
using Testing::SignedText;
using Office = OfficeDetection;

// The key is first filled only in the 64-bit registry view, then overwritten with a version that
// is not a number.
constexpr char16_t kFirefoxKey[] = u"SOFTWARE\\Mozilla\\Mozilla Firefox";

class FeaturesTest : public Testing::OptionsMachineTest {};

TEST_F(FeaturesTest, AvailableFeaturesFollowOfficeAndBrowsers) {
  // A fresh machine has Internet Explorer 11 ("9.11..." in "Version") and nothing else.
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    // These baseline masks are what the later machine states are compared against.
    EXPECT_EQ(Instance().GetAvailableFeaturesOfMainModule(), 0x8080u | 0x20);
    EXPECT_EQ(Instance().GetAvailableFeaturesOfCreateModule(), 0x7800000u | 0x20);
  });

  // Office 2010: Word installed, Excel only advertised, Outlook run from the source.
  // Firefox only in the 64-bit view.
  Seed({pv::platform::testing::Office2010()});
  RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", u"11.0");
  RegistryWrapper::SaveIntEx(u"SOFTWARE\\Mozilla\\Mozilla Firefox", u"unused", 0, WinCommon::Registry::View64);
  HKEY key = nullptr;
  // KEY_WOW64_64KEY writes CurrentVersion into the 64-bit view only, so detection must look there
  // to find it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFirefoxKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::u16string version = u"120.0.1 (x64 en-US)";
  // The byte count includes the terminating null, two bytes per char16_t: 19 characters give (19 +
  // 1) * 2 = 40 bytes.
  RegSetValueExW(key, u"CurrentVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                 static_cast<DWORD>((version.size() + 1) * 2));
  RegCloseKey(key);
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    // Compared with the fresh machine, the main mask loses 0x20 and gains 0x2000, and the create
    // mask also gains 0x1 and 0x10.
    EXPECT_EQ(Instance().GetAvailableFeaturesOfMainModule(), 0x8080u | 0x2000);
    EXPECT_EQ(Instance().GetAvailableFeaturesOfCreateModule(), 0x7800000u | 0x1 | 0x10 | 0x2000);
    // Detection separates version and bitness, and an application that is only advertised (Excel
    // here) does not count as installed.
    EXPECT_TRUE(Office::IsAppInstalled(Office::Word, Office::Office2010, Office::Bits32));
    EXPECT_FALSE(Office::IsAppInstalled(Office::Word, Office::Office2010, Office::Bits64));
    EXPECT_FALSE(Office::IsAppInstalled(Office::Excel, Office::Office2010, Office::Bits32));
    EXPECT_FALSE(Office::IsAppInstalled(Office::Word, Office::Office2007, Office::Bits32));
  });

  // A Firefox version that is no number counts as too old, and the 64-bit view is not
  // consulted then.
  RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, kFirefoxKey, u"CurrentVersion", u"beta");
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    // With the unparsable version, the main mask loses 0x2000 and does not get 0x20 back, leaving
    // only the base bits.
    EXPECT_EQ(Instance().GetAvailableFeaturesOfMainModule(), 0x8080u);
  });
}

// A click-to-run registration counts only when its listed executable exists; C:\Office maps to the
// "c/Office" folder under the machine root.
TEST_F(FeaturesTest, ClickToRunOfficeNeedsAnExistingFile) {
  const std::u16string key = u"SOFTWARE\\Microsoft\\Office\\16.0\\ClickToRunStore\\Applications";
  RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, key, u"Excel", u"C:\\Office\\excel.exe");
  RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, key, u"Word", u"C:\\Office\\missing.exe");
  WriteFile(MachineRoot() / "c" / "Office" / "excel.exe", "MZ");
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    EXPECT_TRUE(Office::IsAppInstalled(Office::Excel, Office::Office2016, Office::Bits32));
    EXPECT_FALSE(Office::IsAppInstalled(Office::Word, Office::Office2016, Office::Bits32));
    EXPECT_FALSE(Office::IsAppInstalled(Office::Excel, Office::Office2007, Office::Bits32));
    // Of the bits in 0x1F02, only 0x2 is set, which comes from the one existing executable.
    EXPECT_EQ(Instance().GetAvailableFeaturesOfCreateModule() & 0x1F02u, 0x2u);
  });
}

TEST_F(FeaturesTest, FeatureAndModuleNames) {
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    IOptions& options = Instance();
    // The parent lookup matches names exactly, and a module without a parent, such as main, gives
    // an empty string.
    EXPECT_EQ(options.FindParentModule("forms"), "edit");
    EXPECT_EQ(options.FindParentModule("Forms"), "");
    EXPECT_EQ(options.FindParentModule("main"), "");
    // Unknown names give 0, and a flag value can be shared, as EDIT and secure both give 2.
    const std::vector<std::pair<std::u16string, std::uint32_t>> flags = {
        {u"create", 1}, {u"CREATE", 0}, {u"EDIT", 2}, {u"ocr-tess", 8}, {u"secure", 2}, {u"nothing", 0}};
    for (const auto& [name, flag] : flags) EXPECT_EQ(options.GetModuleFlag(name), flag);
    const std::vector<std::pair<std::string, std::uint32_t>> lists = {
        {"main,edit", 3}, {"ocr-tess", 8}, {"forms", 2}, {" , ,", 0}, {"Main ocr\nconvert", 5}, {"", 0}};
    for (const auto& [text, modules] : lists) EXPECT_EQ(options.ParseModules(text), modules) << text;
  });
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    // Only two resource ids return text, so the module map cannot be read; lookups then log an
    // error each and fall back, with Edit still giving 2 and forms 0.
    Services().settingsResource = [](int id) {
      return id == 10005 ? SignedText(BaseSettings()) : id == 10007 ? Testing::kAcceptingValidator : "";
    };
    pv::testing::ExpectLog expect(0, 2);  // no map: each lookup fails to parse it
    EXPECT_EQ(Instance().GetModuleFlag(u"Edit"), 2u);
    EXPECT_EQ(Instance().ParseModules("forms"), 0u);
  });
}

TEST_F(FeaturesTest, ChosenFeaturesAsTextAndReport) {
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    // The defaulted equality lets std::find look for whole expected items.
    struct Item {
      int kind;
      std::string name, value;
      bool operator==(const Item&) const = default;
    };
    // The report arrives through the hook and may run alongside the test thread, so appends to
    // items are locked.
    std::mutex mutex;
    std::vector<Item> items;
    int clears = 0;
    Services().statistics.isInitialized = [] { return true; };
    Services().statistics.clearOptionItems = [&] { ++clears; };
    Services().statistics.addOptionItemInfo = [&](int kind, const std::string& name, const std::string& value) {
      std::lock_guard lock(mutex);
      items.push_back({kind, name, value});
    };
    IOptions& options = Instance();
    const std::u16string names =
        u"Browsers Integration;Convert Module;Create Module;Edit;Main;Microsoft Word;OCR Advanced;Previewer Excel;"
        u"Previewer Ie;Previewer PowerPoint;Previewer Publisher;Previewer Shell;Previewer Word;Shell Context Menu;"
        u"Shell Thumbnail;Vivizir Ie;";
    const std::u16string properties =
        u"ENABLE_BOX_DRIVE;ENABLE_CHECK_UPDATES;ENABLE_CONNECTS;ENABLE_CONTEXT_MENU_EXTENSION;ENABLE_DRIVES;"
        u"ENABLE_DROPBOX_DRIVE;ENABLE_EMAIL_FILE;ENABLE_EVERNOTE;ENABLE_GOOGLE_DRIVE;ENABLE_IE_PREVIEW;"
        u"ENABLE_ONE_DRIVE;ENABLE_ONE_NOTE;ENABLE_SEND_FILE;ENABLE_SHELL_PREVIEW;ENABLE_SHELL_THUMBNAIL;";
    // Feature names, then property names, each followed by ';', and the names are sorted within
    // each group.
    EXPECT_EQ(options.GetChosenFeaturesText(), names + properties);

    options.StartChosenFeaturesReport();
    options.StartChosenFeaturesReport();  // once per process
    options.GetMsiProperties(u"main", u"C:\\missing.msi");  // waits for the report
    // The second start adds nothing, so the list is cleared only once.
    EXPECT_EQ(clears, 1);
    std::size_t features = 0, msiProperties = 0, installOptions = 0;
    for (const auto& item : items) {
      features += item.kind == 1;
      msiProperties += item.kind == 2;
      installOptions += item.kind == 0;
      EXPECT_NE(item.name, "INSTALLLEVEL");
      EXPECT_NE(item.name, "ENABLE_FIREFOX_PREVIEW");
    }
    // These counts depend on BaseSettings: kind 1 is one item per feature in the text above, and
    // kind 0 holds the install options.
    EXPECT_EQ(features, 16u);
    EXPECT_EQ(msiProperties, 17u + 1u);  // 19 properties less two, and ENABLE_BUSINESS
    EXPECT_EQ(installOptions, 10u);
    EXPECT_NE(std::find(items.begin(), items.end(), Item{2, "ENABLE_BUSINESS", "0"}), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), Item{0, "Create Quick Launch ShortCut", "0"}), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), Item{0, "Check for updates", "1"}), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), Item{1, "Vivizir Ie", ""}), items.end());
  });
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    int items = 0;
    Services().statistics.addOptionItemInfo = [&](int, const std::string&, const std::string&) { ++items; };
    IOptions& options = Instance();
    // A start made in extra mode 1 sends no items but still uses up the one start this process
    // gets.
    options.SetExtraMode(static_cast<ExtraMode_t>(1));
    options.StartChosenFeaturesReport();
    options.SetExtraMode(ExtraNone);
    options.StartChosenFeaturesReport();  // the one start was used up
    options.Cleanup();
    EXPECT_EQ(items, 0);
  });
}

}  // namespace
}  // namespace ZundInstaller::Options
