#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/download/WebLinks.h"
#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "Installer/src/installer/msi/error_texts.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "Installer/src/installer/startup/command_line.h"
#include "Installer/src/installer/statistics/StatImpl.h"
#include "Support/src/utilities-lib/system_error_text.h"
#include "platform/machine/paths.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "tests/support/child_process.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller::Testing {

inline const std::u16string kInstallFolder = u"C:\\Program Files\\PDF Parvantel 9";
inline const std::u16string kApplication = kInstallFolder + u"\\parvantel.exe";
inline const std::u16string kDesktopLink = u"C:\\Users\\Public\\Desktop\\PDF Parvantel 9.lnk";
inline const std::u16string kQuickLaunchLink =
    u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\PDF Parvantel 9.lnk";

// A provisioned machine; each test body runs in a forked child (InInstaller) in which the
// installer's process-wide objects start fresh and their neighbours are wired: the
// command line, the embedded settings, the web links, the system error texts and a
// statistics facade whose reports the test reads.
class FeatureMakerTest : public pv::testing::ProvisionedMachineTest {
 protected:
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    pv::testing::LogCounter::Instance().Reset();
  }

  // Runs `body` in a child process as a setup program started with `switches`, the
  // options' install folder set to kInstallFolder. A failed expectation in the child
  // fails the test.
  void InInstaller(const std::u16string& switches, const std::function<void()>& body) {
    pv::testing::ExpectInChildProcess([&] {
      Log::Testing::ScopedTestLogger logger(u"C:\\test-logs");
      WireInstaller(switches);
      body();
    });
  }

  // The application's executable: the desktop-shell test child, which reports how it ran.
  void InstallApplication() {
    const auto file = Linux(kApplication);
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(PV_SHELL32_TEST_CHILD, file, std::filesystem::copy_options::overwrite_existing);
  }

  std::filesystem::path Linux(const std::u16string& path) { return *pv::platform::ToLinuxPath(path); }

  static std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The child's run log so far.
  std::string LogText() { return ReadFile(Linux(Log::Logger::Get()->GetLogFilePath())); }

  // What the statistics received in this child.
  static std::vector<AppOpenEvent>& AppOpens() {
    static std::vector<AppOpenEvent> events;
    return events;
  }
  static std::vector<std::u16string>& ThankPages() {
    static std::vector<std::u16string> addresses;
    return addresses;
  }
  // What the statistics answer to a thank-you event.
  static std::u16string& ThankPageAnswer() {
    static std::u16string answer;
    return answer;
  }

 private:
  static void WireInstaller(const std::u16string& switches) {
    CommandLine::SetSource([switches] { return CommandLine::ProcessText{u"setup.exe " + switches, u"setup.exe"}; });
    const std::string settings = SignedText(BaseSettings());
    Services().settingsResource = [settings](int id) -> std::string {
      if (id == 10005) return settings;
      if (id == 10007) return kAcceptingValidator;
      if (id == 10008) return kFeatureModules;
      return {};
    };
    Services().originDownloadParams = [] { return std::map<std::u16string, std::u16string>{}; };
    MSIInstaller::SetSystemErrorTextSource(
        [](std::uint32_t code, std::string& text) { return GetSystemErrorText(code, text); });

    WebDownloaderServices links;
    links.currentParams = [] {
      return DownloadArguments{{u"redirector_link", u"https://go.example/r/"}, {u"params", u"uid=17"}};
    };
    links.configId = [] { return std::u16string(); };
    links.installationId = [] { return std::u16string(); };
    links.location = [] { return std::optional<LocationInfo>(); };
    links.patchStatParams = [](DownloadArguments&, DownloadArguments&) {};
    links.localeId = [] { return std::u16string(u"en"); };
    WebLinks::SetServices(links);

    StatImpl::Instance().Initialize(
        {[](const AppOpenEvent& event) { AppOpens().push_back(event); },
         [](const std::u16string& address) {
           ThankPages().push_back(address);
           return ThankPageAnswer();
         }});
    Options::Instance().SetInstallFolder(kInstallFolder);
  }
};

}  // namespace ZundInstaller::Testing
