// One install as its caller sees it: the message protocol, cancel, pause, failures that
// roll back, a killed service, the machine-wide lock, refused packages and the log.

#include <chrono>
#include <future>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kernel32/disk_space.h"
#include "platform/msi/tests/installer_machine.h"

namespace pv::platform::testing {
namespace {

// Product code of the older 32-bit main package that InstallOlderMain installs. Tests check it is
// still registered after a failed upgrade.
constexpr char16_t kMainX86Old[] = u"{55CBF4E9-CB79-4645-8944-A025FBE9BE45}";

class InstallSessionTest : public InstallerTest {
 protected:
  // The older main module installed, as the state the failing upgrades must leave.
  void InstallOlderMain() {
    ASSERT_EQ(MsiInstallProductW(Package(MainPackage("9.0.48.2990", false)).c_str(), nullptr), ERROR_SUCCESS);
  }
  // Returns the code instead of asserting, so tests can expect failures. By default, no properties
  // are passed.
  UINT InstallNewerMain(const std::u16string& properties = u"") {
    return MsiInstallProductW(Package(MainPackage("9.1.59.3267", false)).c_str(), properties.c_str());
  }
};

// Names the kinds seen in the tests. A message kind is carried in the top byte, so an unlisted
// kind is printed as that byte in decimal.
std::string KindName(UINT kind) {
  switch (kind) {
    case INSTALLMESSAGE_INFO: return "INFO";
    case INSTALLMESSAGE_ERROR: return "ERROR";
    case INSTALLMESSAGE_OUTOFDISKSPACE: return "OUTOFDISKSPACE";
    case INSTALLMESSAGE_ACTIONSTART: return "ACTIONSTART";
    case INSTALLMESSAGE_ACTIONDATA: return "ACTIONDATA";
    case INSTALLMESSAGE_PROGRESS: return "PROGRESS";
    case INSTALLMESSAGE_COMMONDATA: return "COMMONDATA";
    case INSTALLMESSAGE_INITIALIZE: return "INITIALIZE";
    case INSTALLMESSAGE_TERMINATE: return "TERMINATE";
    default: return std::to_string(kind >> 24);
  }
}

// "KIND text" with the clock of action starts masked.
std::vector<std::string> Rendered(const std::vector<UiMessage>& messages) {
  std::vector<std::string> lines;
  for (const auto& message : messages) {
    // A message without text renders as "(none)", as INITIALIZE and TERMINATE do in the expected
    // list.
    std::string text = message.text ? ToUtf8(*message.text) : "(none)";
    // Only the time after "Action " is masked. For example, "Action 14:03:59: InstallFiles."
    // becomes "Action hh:mm:ss: InstallFiles.", which keeps the expected lines stable between
    // runs.
    text = std::regex_replace(text, std::regex("Action \\d\\d:\\d\\d:\\d\\d:"), "Action hh:mm:ss:");
    lines.push_back(KindName(message.kind()) + " " + text);
  }
  return lines;
}

TEST_F(InstallSessionTest, AnInstallSendsTheMessagesOfARealOne) {
  // Installed as the handler before the call, so it records the whole exchange from INITIALIZE to
  // TERMINATE.
  UiRecorder recorder;
  recorder.Install();
  ASSERT_EQ(MsiInstallProductW(Package(EditPackage("9.1.59.3267", false)).c_str(), u"REBOOT=ReallySuppres"),
            ERROR_SUCCESS);
  // The installed size of the module is read back, so the size figures need not be fixed in the
  // test.
  const auto size = std::to_string(ReadFile(u"C:\\Program Files (x86)\\PDF Parvantel 9\\modules\\edit.dll").size());
  // The reset total is the file size plus 4096 for each of three steps that report 4096: the
  // registry row, RegisterProduct and InstallFinalize. A 20000-byte edit.dll gives 20000 + 12288 =
  // 32288.
  const std::string total = std::to_string(std::stoul(size) + 3 * 4096);
  // Common data comes first. Then every action start is followed by a reset progress message,
  // action data appears for the file and the registry row, and the completion INFO precedes
  // TERMINATE.
  const std::vector<std::string> expected = {
      "INITIALIZE (none)",
      "COMMONDATA 1: 0 2: 1033 3: 1252 ",
      "COMMONDATA 1: 1 2: PDF Parvantel 9 Edit ",
      "COMMONDATA 1: 2 2: 1 ",
      "ACTIONSTART Action hh:mm:ss: InstallValidate. Validating install",
      "PROGRESS 1: 1 2: 0 3: 0 ",
      "PROGRESS 1: 0 2: " + total + " 3: 0 4: 0 ",
      "ACTIONSTART Action hh:mm:ss: InstallInitialize. ",
      "PROGRESS 1: 1 2: 0 3: 0 ",
      "ACTIONSTART Action hh:mm:ss: InstallFiles. Copying new files",
      "PROGRESS 1: 1 2: 0 3: 0 ",
      "ACTIONDATA File: edit.dll,  Directory: C:\\Program Files (x86)\\PDF Parvantel 9\\modules\\,  Size: " + size,
      "PROGRESS 1: 2 2: " + size + " 3: 0 ",
      "ACTIONSTART Action hh:mm:ss: CreateShortcuts. Creating shortcuts",
      "PROGRESS 1: 1 2: 0 3: 0 ",
      "ACTIONSTART Action hh:mm:ss: WriteRegistryValues. Writing system registry values",
      "PROGRESS 1: 1 2: 0 3: 0 ",
      "ACTIONDATA Key: HKEY_LOCAL_MACHINE\\Software\\PDF Parvantel 9\\Modules, Name: edit, Value: 9.1.59.3267",
      "PROGRESS 1: 2 2: 4096 3: 0 ",
      "ACTIONSTART Action hh:mm:ss: RegisterProduct. Registering product",
      "PROGRESS 1: 1 2: 0 3: 0 ",
      "PROGRESS 1: 2 2: 4096 3: 0 ",
      "ACTIONSTART Action hh:mm:ss: InstallFinalize. ",
      "PROGRESS 1: 1 2: 0 3: 0 ",
      "PROGRESS 1: 2 2: 4096 3: 0 ",
      "INFO Product: PDF Parvantel 9 Edit -- Installation completed successfully.",
      "TERMINATE (none)",
  };
  EXPECT_EQ(Rendered(recorder.Messages()), expected);
}

TEST_F(InstallSessionTest, ProgressIncrementsAddUpToTheResetTotalAndTheFilterHoldsBackMessages) {
  UiRecorder recorder;
  // Everything but action data and common data.
  recorder.Install(kAllMessages & ~(1u << 9) & ~(1u << 11));
  ASSERT_EQ(MsiInstallProductW(Package(MainPackage("9.1.59.3267", true)).c_str(), nullptr), ERROR_SUCCESS);
  unsigned long long total = 0, done = 0;
  for (const auto& message : recorder.Messages()) {
    // The filter must hold back both kinds completely.
    EXPECT_NE(message.kind(), static_cast<UINT>(INSTALLMESSAGE_ACTIONDATA));
    EXPECT_NE(message.kind(), static_cast<UINT>(INSTALLMESSAGE_COMMONDATA));
    if (message.kind() != INSTALLMESSAGE_PROGRESS) continue;
    std::smatch match;
    const std::string text = ToUtf8(*message.text);
    // The "1: 0" message sets the total, and the "1: 2" messages carry increments that must add up
    // to it exactly. For example, a total of 32288 could be reached by 20000 + 4096 + 4096 + 4096.
    if (std::regex_match(text, match, std::regex("1: 0 2: (\\d+) 3: 0 4: 0 "))) total = std::stoull(match[1]);
    if (std::regex_match(text, match, std::regex("1: 2 2: (\\d+) 3: 0 "))) done += std::stoull(match[1]);
  }
  EXPECT_GT(total, 0u);
  EXPECT_EQ(done, total);
}

// Cancels at the third registry row of the upgrade. The install must return
// ERROR_INSTALL_USEREXIT, restore the machine including the old product's registration, and leave
// no journal behind.
TEST_F(InstallSessionTest, CancelMidInstallRollsBackTheUpgradeAndEndsWith1602) {
  InstallOlderMain();
  // Snapshot taken after the older install, to compare with the state after rollback.
  const auto before = MachineState();
  UiRecorder recorder;
  int registry_rows = 0;
  // Cancel while the registry is written: the old product's files and values are gone and
  // the new files are in place by then.
  recorder.answer = [&](const UiMessage& message) {
    // Short-circuiting increments the counter only for action data that starts with "Key: " and
    // contains "Value:". So only the third registry row is answered with cancel, and every other
    // message with OK.
    return message.Is(INSTALLMESSAGE_ACTIONDATA, u"Key: ") && message.text->find(u"Value:") != std::u16string::npos &&
                   ++registry_rows == 3
               ? kIdCancel
               : kIdOk;
  };
  recorder.Install();
  EXPECT_EQ(InstallNewerMain(), ERROR_INSTALL_USEREXIT);
  EXPECT_EQ(MachineState(), before);
  EXPECT_TRUE(Product(kMainX86Old));
  // The journal under the machine root must be gone once the rollback has finished.
  EXPECT_FALSE(std::filesystem::exists(MachineRoot() / "installer-journal"));

  // The rollback is announced and runs backwards.
  const auto messages = recorder.Messages();
  const auto rollback = std::find_if(messages.begin(), messages.end(), [](const UiMessage& message) {
    return message.Is(INSTALLMESSAGE_ACTIONSTART, u"Rollback.");
  });
  ASSERT_NE(rollback, messages.end());
  // Checked before rollback + 2 is dereferenced below.
  ASSERT_NE(rollback + 2, messages.end());
  EXPECT_TRUE((rollback + 2)->Is(INSTALLMESSAGE_PROGRESS, u" 3: 1 4: 0 "));
  EXPECT_TRUE(messages.back().kind() == INSTALLMESSAGE_TERMINATE);
  // The last two messages must be the failure INFO and then TERMINATE.
  EXPECT_TRUE((messages.end() - 2)->Is(INSTALLMESSAGE_INFO, u"Installation failed."));
}

// An exception from the handler at WriteRegistryValues must leave MsiInstallProductW, but only
// after the machine is restored and the journal is removed.
TEST_F(InstallSessionTest, AnErrorThrownByTheHandlerReachesTheCallerAfterTheRollback) {
  InstallOlderMain();
  const auto before = MachineState();
  UiRecorder recorder;
  recorder.answer = [](const UiMessage& message) -> int {
    if (message.Is(INSTALLMESSAGE_ACTIONSTART, u"WriteRegistryValues")) throw std::runtime_error("handler gave up");
    return kIdOk;
  };
  recorder.Install();
  EXPECT_THROW(InstallNewerMain(), std::runtime_error);
  EXPECT_EQ(MachineState(), before);
  EXPECT_FALSE(std::filesystem::exists(MachineRoot() / "installer-journal"));
}

TEST_F(InstallSessionTest, ACabinetInTheRegularSectorsIsExtractedWhole) {
  const std::u16string log = u"C:\\Windows\\Temp\\large.log";
  // Logging is enabled before the install so the message about reading the cabinet is captured.
  ASSERT_EQ(MsiEnableLogW(INSTALLLOGMODE_VERBOSE, log.c_str(), 0), ERROR_SUCCESS);
  ASSERT_EQ(MsiInstallProductW(Package("large-file.msi").c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_NE(ReadFile(log).find("Reading cabinet large.cab in place."), std::string::npos);
  std::ifstream payload(FixturePackagesDir() / "payload" / "large" / "large.dat", std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(payload)), std::istreambuf_iterator<char>());
  // Guards the fixture itself, so a wrong payload build fails here rather than as a content
  // mismatch.
  ASSERT_EQ(expected.size(), 65536u);
  EXPECT_EQ(ReadFile(u"C:\\Program Files (x86)\\PDF Parvantel 9\\large.dat"), expected);
}

TEST_F(InstallSessionTest, ForcedRebootEndsWith3010AndTheProductInstalled) {
  // REBOOT=Force makes a successful install return ERROR_SUCCESS_REBOOT_REQUIRED, while the
  // product is still registered.
  EXPECT_EQ(MsiInstallProductW(Package(EditPackage("9.1.59.3267", true)).c_str(), u"REBOOT=Force"),
            ERROR_SUCCESS_REBOOT_REQUIRED);
  EXPECT_TRUE(Product(u"{18492D8D-A350-4A04-8002-3B660B4E7043}"));
}

TEST_F(InstallSessionTest, FailuresLeaveTheMachineAsItWas) {
  InstallOlderMain();
  const auto before = MachineState();
  UiRecorder recorder;
  // One recorder collects the messages of all three failures that follow, so each search covers
  // earlier cases as well.
  recorder.Install();

  // An unwritable target: a file where the folder must go.
  std::ofstream(Linux(u"C:\\Blocked")) << "in the way";
  // The blocking file itself changes the machine, so this case compares against its own snapshot.
  const auto blocked = MachineState();
  EXPECT_EQ(InstallNewerMain(u"INSTALL_FOLDER=C:\\Blocked\\Parvantel\\"), ERROR_INSTALL_FAILURE);
  EXPECT_EQ(MachineState(), blocked);
  const auto messages = recorder.Messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                          [](const UiMessage& message) { return message.Is(INSTALLMESSAGE_ERROR, u"Error 1303."); }));
  // Removed so the later cases can compare against the first snapshot.
  std::filesystem::remove(Linux(u"C:\\Blocked"));

  // A corrupt cabinet: the folder entry of the stored cabinet names no compression known.
  const auto corrupt = MachineRoot() / "corrupt-cabinet.msi";
  // The damaged copy lives under the machine root so the fixture package stays intact.
  std::filesystem::copy_file(FixturePackagesDir() / MainPackage("9.1.59.3267", false), corrupt);
  {
    std::fstream file(corrupt, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The first "MSCF" in the file is taken as the start of the stored cabinet.
    const auto cabinet = bytes.find("MSCF");
    ASSERT_NE(cabinet, std::string::npos);
    file.seekp(static_cast<std::streamoff>(cabinet + 42));  // CFFOLDER.typeCompress
    file.write("\x0f\x00", 2);
  }
  // The copy is outside the fixture folder, so it is addressed through its Windows path.
  EXPECT_EQ(MsiInstallProductW(ToWindowsPath(corrupt).c_str(), nullptr), ERROR_INSTALL_FAILURE);
  EXPECT_EQ(MachineState(), before);
  const auto after_corrupt = recorder.Messages();
  EXPECT_TRUE(std::any_of(after_corrupt.begin(), after_corrupt.end(),
                          [](const UiMessage& message) { return message.Is(INSTALLMESSAGE_ERROR, u"Error 1335."); }));

  // A full disk: found when costing, before anything changes.
  SetDriveSpace(u'C', 1ull << 30, 16);
  EXPECT_EQ(InstallNewerMain(), ERROR_INSTALL_FAILURE);
  EXPECT_EQ(MachineState(), before);
  const auto last = recorder.Messages();
  EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const UiMessage& message) {
    return message.Is(INSTALLMESSAGE_OUTOFDISKSPACE, u"Out of disk space -- Volume: 'C:'");
  }));
}

TEST_F(InstallSessionTest, PackagesOutsideTheSubsetAreRefusedWithoutChange) {
  const auto before = MachineState();
  UiRecorder recorder;
  recorder.Install();
  // This package uses something outside the supported subset. It must be refused with an INFO
  // message that names CustomAction, and without any change to the machine.
  EXPECT_EQ(MsiInstallProductW(Package("custom-action.msi").c_str(), nullptr), ERROR_INSTALL_FAILURE);
  EXPECT_EQ(MachineState(), before);
  const auto messages = recorder.Messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const UiMessage& message) {
    return message.Is(INSTALLMESSAGE_INFO, u"CustomAction");
  }));
  // Unreadable and missing packages fail at opening, and an unterminated quote in the properties
  // fails as a command-line error.
  EXPECT_EQ(MsiInstallProductW(Package("not-a-package.msi").c_str(), nullptr), ERROR_INSTALL_PACKAGE_OPEN_FAILED);
  EXPECT_EQ(MsiInstallProductW(u"C:\\missing.msi", nullptr), ERROR_INSTALL_PACKAGE_OPEN_FAILED);
  EXPECT_EQ(MsiInstallProductW(Package(MainPackage("9.1.59.3267", false)).c_str(), u"OPEN=\"unterminated"),
            ERROR_INVALID_COMMAND_LINE);
  EXPECT_EQ(MachineState(), before);
}

TEST_F(InstallSessionTest, AKilledInstallIsRolledBackByTheNextOneThatTakesTheLock) {
  InstallOlderMain();
  const auto before = MachineState();
  UiRecorder recorder;
  recorder.answer = [&](const UiMessage& message) {
    if (message.Is(INSTALLMESSAGE_ACTIONSTART, u"WriteRegistryValues")) {
      // The service is killed when WriteRegistryValues starts, leaving a half-applied upgrade and
      // its journal.
      EXPECT_TRUE(KillService());
    }
    return kIdOk;
  };
  recorder.Install();
  EXPECT_EQ(InstallNewerMain(), ERROR_INSTALL_FAILURE);
  EXPECT_NE(MachineState(), before);  // half done: the service died in the middle
  EXPECT_TRUE(std::filesystem::exists(MachineRoot() / "installer-journal"));

  // The next operation takes the lock, undoes the killed one, then refuses its package.
  recorder.answer = nullptr;
  // Even a package that will be refused must first take the lock and roll back the journal of the
  // killed install.
  EXPECT_EQ(MsiInstallProductW(Package("custom-action.msi").c_str(), nullptr), ERROR_INSTALL_FAILURE);
  EXPECT_EQ(MachineState(), before);
  EXPECT_FALSE(std::filesystem::exists(MachineRoot() / "installer-journal"));
}

TEST_F(InstallSessionTest, ABlockedHandlerPausesTheInstallAndASecondOneGets1618) {
  UiRecorder recorder;
  std::promise<void> paused, resume;
  auto resumed = resume.get_future().share();
  // The handler blocks at InstallFiles until resume is set, holding the first install paused on
  // its async thread. paused can be set only once, so InstallFiles must start only once.
  recorder.answer = [&](const UiMessage& message) {
    if (message.Is(INSTALLMESSAGE_ACTIONSTART, u"InstallFiles")) {
      paused.set_value();
      resumed.wait();
    }
    return kIdOk;
  };
  recorder.Install();
  auto first = std::async(std::launch::async, [&] {
    return MsiInstallProductW(Package(MainPackage("9.1.59.3267", true)).c_str(), nullptr);
  });
  // Tests the lock only after the first install has reached its pause point.
  paused.get_future().wait();
  // While paused, nothing of the product is there yet, and no other install may run.
  EXPECT_FALSE(std::filesystem::exists(Linux(u"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe")));
  EXPECT_EQ(MsiInstallProductW(Package(EditPackage("9.1.59.3267", true)).c_str(), nullptr),
            ERROR_INSTALL_ALREADY_RUNNING);
  // Feature changes need the machine-wide lock as well.
  EXPECT_EQ(MsiConfigureFeatureW(u"{620AE64F-B4C3-46EA-877D-7F710EB7F15D}", u"excel_feature", INSTALLSTATE_LOCAL),
            ERROR_INSTALL_ALREADY_RUNNING);
  // Releasing the handler lets the first install finish, and first.get() returns its result.
  resume.set_value();
  EXPECT_EQ(first.get(), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(Linux(u"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe")));
}

TEST_F(InstallSessionTest, TheLogShowsTheKindsOfItsMode) {
  const std::u16string log = u"C:\\Windows\\Temp\\install.log";
  // Asks for only three kinds of lines, so other kinds, such as action data, must stay out of the
  // log.
  ASSERT_EQ(MsiEnableLogW(INSTALLLOGMODE_ACTIONSTART | INSTALLLOGMODE_INFO | INSTALLLOGMODE_PROPERTYDUMP, log.c_str(),
                          INSTALLLOGATTRIBUTES_FLUSHEACHLINE),
            ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(Linux(log)));  // made at once
  ASSERT_EQ(MsiInstallProductW(Package(EditPackage("9.1.59.3267", true)).c_str(), nullptr), ERROR_SUCCESS);
  const auto text = ReadFile(log);
  EXPECT_NE(text.find("=== Logging started: "), std::string::npos);
  EXPECT_NE(text.find(": InstallFiles. Copying new files"), std::string::npos);
  EXPECT_NE(text.find("Property(S): ProductName = PDF Parvantel 9 Edit"), std::string::npos);
  EXPECT_NE(text.find("Product: PDF Parvantel 9 Edit -- Installation completed successfully."), std::string::npos);
  EXPECT_EQ(text.find("File: edit.dll"), std::string::npos);  // action data was not asked for
  // A log in a folder that does not exist is refused at once with ERROR_INSTALL_LOG_FAILURE.
  EXPECT_EQ(MsiEnableLogW(INSTALLLOGMODE_INFO, u"C:\\no\\such\\folder\\x.log", 0), ERROR_INSTALL_LOG_FAILURE);
}

TEST_F(InstallSessionTest, InternalUiLevelIsKeptAndReturned) {
  // Sets a known starting level and ignores what it returns.
  MsiSetInternalUI(INSTALLUILEVEL_DEFAULT, nullptr);
  // Each call returns the level set before it, and combined flags come back whole.
  EXPECT_EQ(MsiSetInternalUI(static_cast<INSTALLUILEVEL>(INSTALLUILEVEL_NONE | INSTALLUILEVEL_SOURCERESONLY), nullptr),
            INSTALLUILEVEL_DEFAULT);
  EXPECT_EQ(MsiSetInternalUI(INSTALLUILEVEL_BASIC, nullptr), INSTALLUILEVEL_NONE | INSTALLUILEVEL_SOURCERESONLY);
  // NOCHANGE reports the current level and leaves it in place, as the next call's BASIC shows.
  EXPECT_EQ(MsiSetInternalUI(INSTALLUILEVEL_NOCHANGE, nullptr), INSTALLUILEVEL_BASIC);
  EXPECT_EQ(MsiSetInternalUI(INSTALLUILEVEL_DEFAULT, nullptr), INSTALLUILEVEL_BASIC);
}

}  // namespace
}  // namespace pv::platform::testing
