/*
 * Tests the process-lookup helpers, which find processes by image name, optionally limited to a
 * folder element of their path or to a loaded module. The same helpers read command lines and
 * image paths and kill matching processes. Each test copies the sleeping child to chosen Windows
 * paths and launches it with CreateProcessW. The fixture records every launch so TearDown can
 * terminate it and close its handles even when a test stops midway. Module lists are set through
 * ProcessTable, and the virtual clock lets tests assert exact pause and retry times.
 */
#include "Support/src/utilities-lib/process_lookup.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/winerror.h"
#include "platform/kernel32/process_table.h"
#include "platform/machine/clock.h"
#include "platform/machine/paths.h"
#include "platform/provision/testing/provisioned_machine.h"

namespace {

namespace fs = std::filesystem;

class ProcessLookupTest : public pv::testing::ProvisionedMachineTest {
 protected:
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    pv::platform::clock::UseVirtualClock(true);
  }
  void TearDown() override {
    // Every recorded launch is terminated and both of its handles closed, including processes a
    // test already ended itself.
    for (const auto& process : started_) {
      TerminateProcess(process.hProcess, 0);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    pv::platform::clock::UseVirtualClock(false);
  }

  // Starts the sleeping child from `path` (a Windows path it is copied to first).
  DWORD Start(const std::u16string& path, const std::u16string& arguments = u"") {
    const fs::path file = *pv::platform::ToLinuxPath(path);
    fs::create_directories(file.parent_path());
    fs::copy_file(PV_SLEEPING_CHILD, file, fs::copy_options::overwrite_existing);
    // Arguments are appended as given, so callers pass their own leading space; CreateProcessW may
    // write into the command line, hence the mutable buffer from data().
    std::u16string commandLine = u"\"" + path + u"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    started_.push_back(process);
    return process.dwProcessId;
  }

  bool Running(DWORD id) { return GetProcessIdsByName(u"explorer.exe").count(id) != 0; }

  std::vector<PROCESS_INFORMATION> started_;
};

TEST_F(ProcessLookupTest, NamesAreComparedInLowerCaseExceptForCommandLines) {
  // Image names are matched without regard to case, so a copy started as Explorer.EXE is found by
  // "explorer.exe" and by "EXPLORER.exe".
  const DWORD explorer = Start(u"C:\\Windows\\Explorer.EXE");
  EXPECT_TRUE(FindOrKillProcessByName(u"explorer.exe", true, nullptr));
  EXPECT_EQ(GetProcessIdsByName(u"EXPLORER.exe"), std::set<DWORD>{explorer});
  EXPECT_TRUE(FindProcessWithModules(u"explorer.exe", {}, nullptr, true));
  // The map is only added to, never cleared, so entry 1 must survive; the lower-case name adds
  // nothing because the command-line lookup compares names with case, while "Explorer.EXE" then
  // adds the process.
  std::map<DWORD, std::u16string> lines = {{1, u"kept"}};
  GetProcessCommandLinesByName(u"explorer.exe", lines, nullptr);
  EXPECT_EQ(lines, (std::map<DWORD, std::u16string>{{1, u"kept"}}));
  GetProcessCommandLinesByName(u"Explorer.EXE", lines, nullptr);
  EXPECT_EQ(lines.count(explorer), 1u);
  // The image path keeps the case used at launch.
  EXPECT_EQ(GetProcessImagePath(explorer), u"C:\\Windows\\Explorer.EXE");
  // Empty and null names match nothing.
  EXPECT_TRUE(GetProcessIdsByName(u"").empty());
  EXPECT_TRUE(GetProcessIdsByName(nullptr).empty());
  // In find mode a name with no running process gives false.
  EXPECT_FALSE(FindOrKillProcessByName(u"tray-app.exe", true, nullptr));
}

TEST_F(ProcessLookupTest, TheFolderMustMatchAsAWholeElementWithItsCase) {
  Start(u"C:\\Program Files\\PDF Parvantel 9\\tray-app.exe");
  // The folder is compared as a whole path element with its case, so a shorter prefix of the
  // element or a lower-cased copy does not match.
  EXPECT_TRUE(FindOrKillProcessByName(u"tray-app.exe", true, u"PDF Parvantel 9"));
  EXPECT_FALSE(FindOrKillProcessByName(u"tray-app.exe", true, u"PDF Parvantel"));
  EXPECT_FALSE(FindOrKillProcessByName(u"tray-app.exe", true, u"pdf parvantel 9"));
  EXPECT_TRUE(FindProcessWithModules(u"tray-app.exe", {}, u"PDF Parvantel 9", false));
  EXPECT_FALSE(FindProcessWithModules(u"tray-app.exe", {}, u"Other", false));
}

TEST_F(ProcessLookupTest, KillModeTerminatesOnlyProcessesFromTheFolder) {
  const DWORD inside = Start(u"C:\\Program Files\\PDF Parvantel 9\\creator-app.exe");
  const DWORD outside = Start(u"C:\\Program Files\\Other\\creator-app.exe");
  // GetTickCount reads the virtual clock, so the kill's pause is measured exactly.
  const DWORD start = GetTickCount();
  // The second argument false selects kill mode: only the copy under the named folder is
  // terminated, followed by one 500 ms pause for that single termination.
  EXPECT_TRUE(FindOrKillProcessByName(u"creator-app.exe", false, u"PDF Parvantel 9"));
  EXPECT_EQ(GetTickCount() - start, 500u);  // one pause for the one termination
  EXPECT_EQ(GetProcessIdsByName(u"creator-app.exe"), std::set<DWORD>{outside});
  (void)inside;
  // A null folder kills every copy; kill mode still returns true when nothing is left, unlike find
  // mode.
  EXPECT_TRUE(FindOrKillProcessByName(u"creator-app.exe", false, nullptr));
  EXPECT_TRUE(GetProcessIdsByName(u"creator-app.exe").empty());
  EXPECT_TRUE(FindOrKillProcessByName(u"creator-app.exe", false, nullptr));  // nobody left: still true
}

TEST_F(ProcessLookupTest, ModulesFromTheFolder) {
  const DWORD word = Start(u"C:\\Program Files (x86)\\Microsoft Office\\WINWORD.EXE");
  // Records the plugin DLL as loaded into the Word process in the simulated process table.
  pv::platform::ProcessTable(MachineRoot())
      .AddModule(word, u"C:\\Program Files (x86)\\PDF Parvantel 9\\creator-word-plugin.dll");
  const std::vector<std::u16string> plugin = {u"other.dll", u"creator-word-plugin.dll"};
  DWORD error = 0;
  // A module matches when its file name equals any listed name and its path contains the fragment,
  // with an empty fragment accepting any folder; names are compared with case, so the upper-case
  // name fails, and none of these reads sets an error.
  EXPECT_TRUE(IsModuleLoadedInProcess(word, plugin, u"\\PDF Parvantel 9\\", &error));
  EXPECT_TRUE(IsModuleLoadedInProcess(word, plugin, u"", &error));
  EXPECT_FALSE(IsModuleLoadedInProcess(word, plugin, u"\\Other\\", &error));
  EXPECT_FALSE(IsModuleLoadedInProcess(word, {u"CREATOR-WORD-PLUGIN.DLL"}, u"", &error));
  EXPECT_EQ(error, 0u);
  // FindProcessWithModules needs one of the listed modules from the folder; other.dll is not
  // loaded, so nothing is found.
  EXPECT_TRUE(FindProcessWithModules(u"winword.exe", plugin, u"PDF Parvantel 9", true));
  EXPECT_FALSE(FindProcessWithModules(u"winword.exe", {u"other.dll"}, u"PDF Parvantel 9", true));
}

TEST_F(ProcessLookupTest, AnUnreadableModuleListCountsAsHolding) {
  // This 32-bit process cannot read the modules of a 64-bit one.
  const DWORD excel = Start(u"C:\\Program Files\\Microsoft Office\\EXCEL.EXE");
  DWORD error = 0;
  const DWORD start = GetTickCount();
  // Reading this process's modules ends in ERROR_PARTIAL_COPY after all retries, and the helper
  // returns false with the error set.
  EXPECT_FALSE(IsModuleLoadedInProcess(excel, {u"creator-excel-plugin.dll"}, u"", &error));
  EXPECT_EQ(error, ERROR_PARTIAL_COPY);
  EXPECT_EQ(GetTickCount() - start, 2000u);  // ten attempts 200 ms apart
  // With its last argument true, FindProcessWithModules counts such an unreadable process as
  // holding the module.
  EXPECT_TRUE(FindProcessWithModules(u"excel.exe", {u"creator-excel-plugin.dll"}, u"PDF Parvantel 9", true));
}

TEST_F(ProcessLookupTest, CommandLinesComeFromTheManagementQuery) {
  const std::u16string inside = u"C:\\Program Files\\PDF Parvantel 9\\tray-app.exe";
  // The command line comes back exactly as passed to CreateProcessW: the quoted path plus the
  // appended argument.
  const DWORD app = Start(inside, u" /autostart");
  const DWORD other = Start(u"C:\\Program Files\\Other\\tray-app.exe");
  EXPECT_EQ(GetProcessCommandLine(app), u"\"" + inside + u"\" /autostart");

  std::map<DWORD, std::u16string> lines = {{1, u"kept"}};
  // Only the copy under the folder is added; the other tray-app.exe is left out and entry 1 is
  // kept.
  GetProcessCommandLinesByName(u"tray-app.exe", lines, u"PDF Parvantel 9");
  EXPECT_EQ(lines, (std::map<DWORD, std::u16string>{{1, u"kept"}, {app, u"\"" + inside + u"\" /autostart"}}));
  (void)other;

  // A process that has ended, and an id nobody has, have no command line.
  ASSERT_TRUE(TerminateProcess(started_.front().hProcess, 0));
  // Waiting on the handle ensures the process has ended before its command line is requested.
  WaitForSingleObject(started_.front().hProcess, INFINITE);
  EXPECT_EQ(GetProcessCommandLine(app), u"");
  EXPECT_EQ(GetProcessCommandLine(4000000000u), u"");
}

TEST_F(ProcessLookupTest, WithoutTheManagementServiceThereIsNoCommandLine) {
  std::filesystem::remove_all(MachineRoot());  // an unusable machine root leaves WMI unreachable
  // Even the current process then yields an empty command line.
  EXPECT_EQ(GetProcessCommandLine(GetCurrentProcessId()), u"");
}

}  // namespace
