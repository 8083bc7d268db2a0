/*
 * Exercises the process, disk-space, special-folder and script-name helpers of proc_util on a
 * provisioned simulated machine whose clock is virtual. Tests plant programs by copying the
 * sleeping child binary to a chosen Windows path, which ToLinuxPath maps onto a host file. They
 * then start, find and kill those programs by image name. Failure paths are checked through the
 * shared LogCounter, which exposes the logged problem lines so a test can match their exact prefix
 * and text. Tests expected to log nothing declare ExpectLog with zero counts.
 */
#include "Support/src/utilities-lib/proc_util.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "Support/src/utilities-lib/process_lookup.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/machine/clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "tests/support/log_counter.h"

namespace {

namespace fs = std::filesystem;
using pv::testing::ExpectLog;
using pv::testing::LogCounter;

// Every test runs on a freshly provisioned machine with the virtual clock on, so waits inside the
// code under test advance time without sleeping; the scoped logger writes to the installation logs
// folder.
class ProcUtilTest : public pv::testing::ProvisionedMachineTest {
 protected:
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    pv::platform::clock::UseVirtualClock(true);
    logger_.emplace(u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the logger goes while the virtual clock is still active, then
    // real time is restored for the next test.
    logger_.reset();
    pv::platform::clock::UseVirtualClock(false);
  }

  // Writes `text` to the Windows path, making its folder.
  void WriteFile(const std::u16string& path, const std::string& text) {
    // The optional from ToLinuxPath is dereferenced unchecked, so the path must map into the
    // machine root; binary mode keeps a script's "\r\n" byte for byte.
    const fs::path file = *pv::platform::ToLinuxPath(path);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // The sleeping child copied to the Windows path; returns its quoted command line.
  std::u16string SleeperAt(const std::u16string& path) {
    const fs::path file = *pv::platform::ToLinuxPath(path);
    fs::create_directories(file.parent_path());
    // overwrite_existing lets a test plant the same name again; the quotes around the returned
    // path keep a path with spaces, such as one under Program Files, as a single argument.
    fs::copy_file(PV_SLEEPING_CHILD, file, fs::copy_options::overwrite_existing);
    return u"\"" + path + u"\"";
  }

  std::optional<Log::Testing::ScopedTestLogger> logger_;
};

TEST_F(ProcUtilTest, StartOfAMissingProgramFailsWithOneErrorLineAndNoExitCode) {
  // Both start helpers go through the same checks; the counter is reset each round so each pass
  // sees only its own error line.
  for (const bool wait : {true, false}) {
    LogCounter::Instance().Reset();
    // A sentinel no failed start may overwrite: a start that never happened has no exit code to
    // report.
    DWORD exitCode = 12345;
    const std::u16string command = u"C:\\Nowhere\\missing.exe /quiet";
    const bool started = wait ? CreateProcessWait(command, 0, false, INFINITE, &exitCode)
                              : CreateProcessNoWait(command, CREATE_NO_WINDOW, false);
    EXPECT_FALSE(started);
    EXPECT_EQ(exitCode, 12345u) << "no wait, no exit code";
    const auto problems = LogCounter::Instance().Problems();
    ASSERT_EQ(problems.size(), 1u);
    const std::string function = wait ? "CreateProcessWait" : "CreateProcessNoWait";
    // The expected form is "error: [util][proc_util:<line>][<function>]: <text>", with the source
    // line number left unmatched and Error:2 followed by the system's text for a missing file.
    EXPECT_TRUE(problems[0].starts_with("error: [util][proc_util:")) << problems[0];
    EXPECT_TRUE(problems[0].ends_with("[" + function +
                                      "]: Failed to create process C:\\Nowhere\\missing.exe /quiet. Error:2 "
                                      "The system cannot find the file specified."))
        << problems[0];
  }
  // Leaves the shared counter empty for the tests that follow.
  LogCounter::Instance().Reset();
}

TEST_F(ProcUtilTest, WaitingStartCollectsTheExitCodeOrStillActive) {
  ExpectLog quiet(0, 0);
  const std::u16string script = u"C:\\Users\\User\\AppData\\Local\\Temp\\ends_with_7.bat";
  // "exit 7" ends the script at once, so an infinite wait returns and reports 7 as the exit code.
  WriteFile(script, "rem ends at once\r\nexit 7");
  DWORD exitCode = 0;
  EXPECT_TRUE(CreateProcessWait(script, CREATE_NO_WINDOW, false, INFINITE, &exitCode));
  EXPECT_EQ(exitCode, 7u);
  EXPECT_TRUE(CreateProcessWait(script, 0, false, INFINITE, nullptr)) << "no exit-code place is fine";

  const std::u16string sleeper = SleeperAt(u"C:\\Program Files\\Parvantel\\sleeper.exe");
  exitCode = 0;
  // A zero timeout returns at once with the child still alive; the start still counts as
  // successful and the exit code reads STILL_ACTIVE.
  EXPECT_TRUE(CreateProcessWait(sleeper, 0, false, 0, &exitCode));
  EXPECT_EQ(exitCode, STILL_ACTIVE);
  const auto ids = GetProcessIdsByName(u"sleeper.exe");
  ASSERT_EQ(ids.size(), 1u);
  // The child must be killed here or it would outlive the test; a second kill of the same id fails
  // because no such process remains.
  EXPECT_TRUE(KillProcessById(*ids.begin()));
  EXPECT_TRUE(GetProcessIdsByName(u"sleeper.exe").empty());
  EXPECT_FALSE(KillProcessById(*ids.begin())) << "gone now";
}

TEST_F(ProcUtilTest, StartWithoutWaitingLeavesTheProgramRunning) {
  ExpectLog quiet(0, 0);
  // The no-wait start returns true while the child keeps running, so it is found by name and has
  // to be killed.
  EXPECT_TRUE(CreateProcessNoWait(SleeperAt(u"C:\\Program Files\\Parvantel\\nowait.exe"), CREATE_NO_WINDOW, false));
  const auto ids = GetProcessIdsByName(u"nowait.exe");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_TRUE(KillProcessById(*ids.begin()));
}

TEST_F(ProcUtilTest, ExplorerIsStartedOnlyWhenNoneRuns) {
  ExpectLog quiet(0, 0);
  // Plants a sleeper under the shell's name, then kills every copy already running so the first
  // StartExplorerIfNotRunning finds none.
  SleeperAt(u"C:\\Windows\\explorer.exe");  // the shell's file, found on the system's search path
  for (const auto id : GetProcessIdsByName(u"explorer.exe")) KillProcessById(id);
  StartExplorerIfNotRunning();
  const auto first = GetProcessIdsByName(u"explorer.exe");
  EXPECT_EQ(first.size(), 1u);
  // The second call sees the running copy and starts nothing, so the id set stays the same.
  StartExplorerIfNotRunning();
  EXPECT_EQ(GetProcessIdsByName(u"explorer.exe"), first);
  for (const auto id : first) KillProcessById(id);
}

TEST_F(ProcUtilTest, BytesConvertToTheRequestedOrAChosenUnit) {
  constexpr std::uint64_t kGiB = 1ull << 30;
  struct Case {
    std::uint64_t bytes;
    DWORD unit;
    std::uint64_t expected;
    DWORD unitAfter;
  };
  // SizeAuto picks the largest unit up to terabytes in which the rounded value is at least one and
  // writes that unit back: 512 bytes is 0.5 KB, rounding to 1, while 511 stays in bytes; 500 GiB
  // is about 0.49 TB and stays in gigabytes; all-ones is just under 2^24 TB and rounds to
  // 16777216. A given unit is kept and rounded in, so 100 bytes is 0 GB, unknown unit 6 gives 0
  // and stays 6, and zero bytes keep SizeAuto.
  const Case cases[] = {
      {0, SizeAuto, 0, SizeAuto},
      {300, SizeAuto, 300, SizeBytes},
      {1536, SizeAuto, 2, SizeKilobytes},  // 1.5 rounds up
      {1535, SizeAuto, 1, SizeKilobytes},
      {511, SizeAuto, 511, SizeBytes},
      {512, SizeAuto, 1, SizeKilobytes},  // half a unit already counts as one
      {512 * kGiB, SizeAuto, 1, SizeTerabytes},
      {500 * kGiB, SizeAuto, 500, SizeGigabytes},
      {~0ull, SizeAuto, 16777216, SizeTerabytes},
      {1536, SizeBytes, 1536, SizeBytes},
      {3 * 1024 * 1024, SizeMegabytes, 3, SizeMegabytes},
      {100, SizeGigabytes, 0, SizeGigabytes},
      {100, 6, 0, 6},
  };
  // The unit is an in-out argument, so each case starts from a fresh copy.
  for (const auto& c : cases) {
    DWORD unit = c.unit;
    EXPECT_EQ(ConvertBytesToUnit(c.bytes, unit), c.expected) << c.bytes << " in unit " << c.unit;
    EXPECT_EQ(unit, c.unitAfter) << c.bytes << " in unit " << c.unit;
  }
}

TEST_F(ProcUtilTest, DiskSpaceTextsMatchTheSystemAnswer) {
  ULARGE_INTEGER available{}, total{}, free{};
  // The system's own answer comes first; in SizeBytes the total text must be exactly its decimal
  // digits.
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &available, &total, &free));
  DWORD unit = SizeBytes;
  EXPECT_EQ(GetDiskTotalSpaceText(u"C:\\", unit), pv::platform::ToUtf16(std::to_string(total.QuadPart)));
  // The free space moves while other programs write, so only its form is fixed.
  const std::u16string freeText = GetDiskFreeSpaceText(u"C:\\", unit);
  // With nothing free, the text's form is left unchecked; otherwise it must be all digits and no
  // more than the total.
  if (free.QuadPart != 0) {
    ASSERT_FALSE(freeText.empty());
    EXPECT_EQ(freeText.find_first_not_of(u"0123456789"), std::u16string::npos);
    EXPECT_LE(std::stoull(pv::platform::ToUtf8(freeText)), total.QuadPart);
  }
  // Asked in SizeAuto, a folder on the drive gives non-empty text and the unit is replaced by the
  // one chosen.
  unit = SizeAuto;
  EXPECT_FALSE(GetDiskTotalSpaceText(u"C:\\Windows", unit).empty());
  EXPECT_NE(unit, SizeAuto);

  unit = SizeAuto;
  // A failed query on Q: gives empty text from both helpers and leaves the unit unwritten.
  EXPECT_EQ(GetDiskFreeSpaceText(u"Q:\\", unit), u"");
  EXPECT_EQ(GetDiskTotalSpaceText(u"Q:\\", unit), u"");
  EXPECT_EQ(unit, SizeAuto) << "a failed query leaves the unit";
}

TEST_F(ProcUtilTest, FoldersComeFromTheSystem) {
  char16_t appData[MAX_PATH] = {};
  // GetSpecialFolderPath must match a direct shell query for the same CSIDL; an id the shell
  // rejects gives an empty string.
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), std::u16string(appData));
  EXPECT_FALSE(GetSpecialFolderPath(0x19).empty());
  EXPECT_EQ(GetSpecialFolderPath(0x7FFF), u"");

  // The temp directory ends in a backslash, so a file name can be appended directly, as the
  // script-name test below relies on.
  const std::u16string temp = GetTempDirectory();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'\\');
  EXPECT_FALSE(GetCurrentModulePath().empty());
}

TEST_F(ProcUtilTest, ScriptNamesCarryTagSequenceAndTargetHash) {
  const std::u16string temp = GetTempDirectory();
  // A name is the temp directory, the tag, "_", a three-digit sequence, "_", the decimal hash of
  // the target and ".bat"; two calls for the same tag and target differ only in the sequence.
  const std::u16string first = GetForceRemoveScriptPath("_hrmf", u"a");
  const std::u16string second = GetForceRemoveScriptPath("_hrmf", u"a");
  ASSERT_TRUE(first.starts_with(temp));
  const std::string firstName = pv::platform::ToUtf8(first.substr(temp.size()));
  const std::string secondName = pv::platform::ToUtf8(second.substr(temp.size()));
  // FNV-1a of the bytes 61 00.
  ASSERT_TRUE(firstName.starts_with("_hrmf_") && firstName.ends_with("_723832900.bat")) << firstName;
  // The sequence lies between the six characters of "_hrmf_" and the fourteen of "_723832900.bat".
  const unsigned number = std::stoul(firstName.substr(6, firstName.size() - 6 - 14));
  // The next call must carry the sequence plus one, zero-padded to three digits: after 7 comes
  // "008", after 41 "042".
  EXPECT_EQ(secondName, "_hrmf_" + std::string(number + 1 < 100 ? number + 1 < 10 ? "00" : "0" : "") +
                            std::to_string(number + 1) + "_723832900.bat");
  // With no target bytes hashed the result is 2166136261, the 32-bit FNV-1a start value, while
  // "C:\x" gives another number.
  EXPECT_TRUE(pv::platform::ToUtf8(GetForceRemoveScriptPath("_hrmd", u"")).ends_with("_2166136261.bat"));
  EXPECT_TRUE(pv::platform::ToUtf8(GetForceRemoveScriptPath("_hrmd", u"C:\\x")).ends_with("_361717576.bat"));
}

}  // namespace
