/*
 * Tests the desktop and Quick Launch links. Each body runs in an installer child: link targets are
 * checked by loading the .lnk through the shell's link object, and the recorded paths by reading
 * the installation key under HKEY_CURRENT_USER. The cases cover creation, the record kept when the
 * target is missing, re-creation for a moved install folder, removal that keeps the records, a
 * missing roaming folder and an overlong link path.
 */
#include <array>
#include <filesystem>

#include <gtest/gtest.h>

#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/features/tests/FeatureMakerTest.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Support/src/utilities-lib/com_ptr.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/include/shell32.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

namespace fs = std::filesystem;
using pv::testing::ExpectLog;
using Testing::kApplication;
using Testing::kDesktopLink;
using Testing::kInstallFolder;
using Testing::kQuickLaunchLink;

class ShortcutsTest : public Testing::FeatureMakerTest {
 protected:
  // The target a link file names, read back through the shell's link object.
  static std::u16string LinkTarget(const std::u16string& link) {
    // COM is started and stopped here, around an inner scope, so both ComPtr objects release their
    // interfaces before CoUninitialize runs.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::u16string target;
    {
      ComPtr<IShellLinkW> shellLink;
      ComPtr<IPersistFile> file;
      if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     shellLink.ReceiveVoid())) &&
          SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, file.ReceiveVoid())) &&
          SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
        // The buffer starts zeroed and GetPath's result is ignored, so a failed read gives an
        // empty target.
        std::array<char16_t, MAX_PATH> buffer{};
        shellLink->GetPath(buffer.data(), MAX_PATH, nullptr, 0);
        target = buffer.data();
        std::array<char16_t, MAX_PATH> text{};
        shellLink->GetArguments(text.data(), MAX_PATH);
        EXPECT_EQ(std::u16string(text.data()), u"") << "no arguments";
        shellLink->GetDescription(text.data(), MAX_PATH);
        EXPECT_EQ(std::u16string(text.data()), u"") << "empty description";
      }
    }
    CoUninitialize();
    return target;
  }

  static std::u16string RecordedLink(const char16_t* value) {
    std::u16string path;
    // The result is ignored; `path` starts empty, and the tests read an empty string as no record.
    RegistryWrapper::LoadStringW(HKEY_CURRENT_USER, GetInstallationRegistryKey(), value, path);
    return path;
  }
};

TEST_F(ShortcutsTest, BothLinksPointAtTheApplicationAndAreRecorded) {
  InstallApplication();
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    CreateDesktopShortcut();
    CreateQuickLaunchShortcut();
    EXPECT_EQ(LinkTarget(kDesktopLink), kApplication);
    EXPECT_EQ(LinkTarget(kQuickLaunchLink), kApplication);
    EXPECT_EQ(RecordedLink(u"Desktop Shortcut"), kDesktopLink);
    EXPECT_EQ(RecordedLink(u"Quick Launch Shortcut"), kQuickLaunchLink);
  });
}

TEST_F(ShortcutsTest, WithoutTheApplicationNoLinkIsWrittenButTheChoiceIsRecorded) {
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    // The target is missing, so the check before any COM work returns 2.
    EXPECT_EQ(CreateShellLink(kApplication, kDesktopLink, nullptr), 2);
    CreateDesktopShortcut();
    EXPECT_FALSE(fs::exists(Linux(kDesktopLink)));
    EXPECT_EQ(RecordedLink(u"Desktop Shortcut"), kDesktopLink);

    // A later run with the application in place makes up for it.
    InstallApplication();
    // Only the desktop value is recorded, so only the desktop link is re-made, now that its target
    // exists.
    CreateShortcuts();
    EXPECT_EQ(LinkTarget(kDesktopLink), kApplication);
    EXPECT_FALSE(fs::exists(Linux(kQuickLaunchLink))) << "the Quick Launch link was never chosen";
  });
}

TEST_F(ShortcutsTest, CreateShortcutsRemakesTheChosenLinksForTheCurrentFolder) {
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    CreateShortcuts();  // nothing chosen: nothing made
    EXPECT_FALSE(fs::exists(Linux(kDesktopLink)));
    EXPECT_FALSE(fs::exists(Linux(kQuickLaunchLink)));

    InstallApplication();
    CreateDesktopShortcut();
    CreateQuickLaunchShortcut();
    // A second install folder with its own copy of the executable, since CreateShellLink refuses a
    // target that does not exist.
    const std::u16string folder = u"C:\\Apps\\Parvantel";
    fs::create_directories(Linux(folder));
    fs::copy_file(Linux(kApplication), Linux(folder + u"\\parvantel.exe"));
    Options::Instance().SetInstallFolder(folder);
    // The records still hold the old link paths, but the targets come from ApplicationPath, which
    // now reads the new folder.
    CreateShortcuts();
    EXPECT_EQ(LinkTarget(kDesktopLink), folder + u"\\parvantel.exe");
    EXPECT_EQ(LinkTarget(kQuickLaunchLink), folder + u"\\parvantel.exe");
  });
}

TEST_F(ShortcutsTest, RemovalDeletesTheLinksButKeepsTheRecords) {
  InstallApplication();
  InInstaller(u"", [&] {
    CreateDesktopShortcut();
    CreateQuickLaunchShortcut();
    ExpectLog quiet(0, 0);
    RemoveDesktopShortcut();
    RemoveQuickLaunchShortCut();
    EXPECT_FALSE(fs::exists(Linux(kDesktopLink)));
    EXPECT_FALSE(fs::exists(Linux(kQuickLaunchLink)));
    EXPECT_EQ(RecordedLink(u"Desktop Shortcut"), kDesktopLink);
    // The link is gone, so the existence check skips both the log line and the delete, and the
    // quiet log still holds.
    RemoveDesktopShortcut();  // nothing left to remove
    const std::string log = LogText();
    EXPECT_NE(log.find("[RemoveDesktopShortcut]: RemoveDesktopShortcut " + pv::platform::ToUtf8(kDesktopLink)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[RemoveQuickLaunchShortCut]: RemoveQuickLaunchShortCut " +
                       pv::platform::ToUtf8(kQuickLaunchLink)),
              std::string::npos)
        << log;
  });
}

TEST_F(ShortcutsTest, WithoutARoamingFolderTheQuickLaunchLinkIsLeftAlone) {
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    // Removing the roaming folder leaves no Quick Launch folder; creation must then record nothing
    // and removal must stay quiet.
    fs::remove_all(Linux(u"C:\\Users\\User\\AppData\\Roaming"));
    RemoveQuickLaunchShortCut();
    CreateQuickLaunchShortcut();
    EXPECT_EQ(RecordedLink(u"Quick Launch Shortcut"), u"") << "no folder, no record";
  });
}

TEST_F(ShortcutsTest, OverlongPathsAreRefusedRatherThanCut) {
  InstallApplication();
  InInstaller(u"", [&] {
    ExpectLog quiet(0, 0);
    const std::u16string longFolder = u"C:\\Users\\Public\\Desktop\\" + std::u16string(240, u'x');
    // 24 characters of the desktop path, 240 of x and the 20 of "\PDF Parvantel 9.lnk" make 284,
    // at least MAX_PATH; the target is short and exists, so the link check is the one that fails.
    EXPECT_EQ(CreateShellLink(kApplication, longFolder + u"\\PDF Parvantel 9.lnk", nullptr), E_INVALIDARG);
  });
}

}  // namespace
}  // namespace ZundInstaller
