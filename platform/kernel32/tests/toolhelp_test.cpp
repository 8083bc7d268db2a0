/*
 * Tests the Toolhelp snapshot functions against the machine's shared process table. Process
 * snapshots list started children with their parent and file name, include the caller, are seen
 * the same way by another child, and drop processes that have ended. Entry sizes and snapshot
 * handles are validated. Module snapshots depend on bitness: a 32-bit caller gets
 * ERROR_PARTIAL_COPY for a process under Program Files but reads one under Program Files (x86),
 * and a 64-bit caller reads both.
 */
#include "platform/include/tlhelp32.h"

#include <set>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/process_table.h"
#include "platform/kernel32/tests/process_test_support.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"

namespace pv::testing {
namespace {

struct Listed {
  DWORD pid;
  DWORD parent;
  std::u16string name;
};

// Walks a process snapshot into plain records. The walk must end with ERROR_NO_MORE_FILES, not
// some other error.
std::vector<Listed> Processes() {
  std::vector<Listed> listed;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    listed.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  CloseHandle(snapshot);
  return listed;
}

// Returns a pointer into listed, or null when no entry has that id. The pointer is valid only
// while the vector is unchanged.
const Listed* FindListed(const std::vector<Listed>& listed, DWORD pid) {
  for (const auto& entry : listed) {
    if (entry.pid == pid) return &entry;
  }
  return nullptr;
}

// Module names and paths of a process, or the snapshot's error.
std::vector<std::u16string> Modules(DWORD pid, DWORD& error) {
  std::vector<std::u16string> modules;
  error = 0;
  // Pid 0 names the caller, and the loop expects each entry to carry the caller's real id. A
  // failed snapshot sets error and returns an empty list.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return modules;
  }
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
    EXPECT_EQ(entry.th32ProcessID, pid == 0 ? GetCurrentProcessId() : pid);
    // Name and full path are joined with '|' so one string comparison checks both.
    modules.push_back(std::u16string(entry.szModule) + u"|" + entry.szExePath);
  }
  CloseHandle(snapshot);
  return modules;
}

using ToolhelpTest = ProcessTest;

TEST_F(ToolhelpTest, ProcessSnapshotListsTheRunningProcessesOfTheMachine) {
  InstallChild(u"C:\\Windows\\Explorer.EXE");
  InstallChild(u"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe");
  // The command line says explorer.exe in lower case, while the file was installed as
  // Explorer.EXE.
  const auto explorer = Start(u"C:\\Windows\\explorer.exe sleep");
  const auto app = Start(u"\"C:\\Program Files\\PDF Parvantel 9\\parvantel.exe\" sleep");
  // Waiting for each child's "ready" report makes sure both are running before the snapshot is
  // taken.
  ASSERT_EQ(ChildReport(explorer.dwProcessId), "ready");
  ASSERT_EQ(ChildReport(app.dwProcessId), "ready");

  auto listed = Processes();
  ASSERT_NE(FindListed(listed, explorer.dwProcessId), nullptr);
  EXPECT_EQ(FindListed(listed, explorer.dwProcessId)->name, u"Explorer.EXE");  // as the file is spelled
  EXPECT_EQ(FindListed(listed, explorer.dwProcessId)->parent, GetCurrentProcessId());
  ASSERT_NE(FindListed(listed, app.dwProcessId), nullptr);
  EXPECT_EQ(FindListed(listed, app.dwProcessId)->name, u"parvantel.exe");
  // The caller is not left out.
  ASSERT_NE(FindListed(listed, GetCurrentProcessId()), nullptr);
  EXPECT_EQ(FindListed(listed, GetCurrentProcessId())->name, u"pv_platform_kernel32_tests");

  // Another process reads the same table.
  InstallChild(u"C:\\Program Files\\PV Test\\lister.exe");
  const auto lister = Start(u"\"C:\\Program Files\\PV Test\\lister.exe\" list");
  const std::string seen = ChildReport(lister.dwProcessId);
  EXPECT_NE(seen.find("Explorer.EXE\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("parvantel.exe\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("lister.exe\n"), std::string::npos) << seen;

  // An ended process leaves the list.
  TerminateProcess(app.hProcess, 0);
  WaitForSingleObject(app.hProcess, INFINITE);
  listed = Processes();
  EXPECT_EQ(FindListed(listed, app.dwProcessId), nullptr);
  EXPECT_NE(FindListed(listed, explorer.dwProcessId), nullptr);
}

TEST_F(ToolhelpTest, EntriesNeedTheirSizeAndASnapshot) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  entry.dwSize = 296;  // a narrower record
  EXPECT_EQ(Process32FirstW(snapshot, &entry), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
  // The larger size is accepted where the narrower one above was refused with ERROR_BAD_LENGTH.
  entry.dwSize = 556;
  EXPECT_EQ(Process32FirstW(snapshot, &entry), TRUE);
  MODULEENTRY32W module{};
  module.dwSize = 1064;
  EXPECT_EQ(Module32FirstW(snapshot, &module), FALSE);  // a process snapshot has no modules
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  CloseHandle(snapshot);
  // After CloseHandle, the same handle value is refused with ERROR_INVALID_HANDLE.
  EXPECT_EQ(Process32NextW(snapshot, &entry), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Flags of 0 ask for nothing and are rejected.
  EXPECT_EQ(CreateToolhelp32Snapshot(0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ToolhelpTest, ModuleSnapshotAndThe32BitCallerOnA64BitProcess) {
  // The default profile: 64-bit Windows, this process a 32-bit one.
  InstallChild(u"C:\\Program Files (x86)\\Microsoft Office\\WINWORD.EXE");
  InstallChild(u"C:\\Program Files\\Microsoft Office\\EXCEL.EXE");
  const auto word = Start(u"\"C:\\Program Files (x86)\\Microsoft Office\\WINWORD.EXE\" sleep");
  const auto excel = Start(u"\"C:\\Program Files\\Microsoft Office\\EXCEL.EXE\" sleep");
  ASSERT_EQ(ChildReport(word.dwProcessId), "ready");
  ASSERT_EQ(ChildReport(excel.dwProcessId), "ready");
  // The plugin is added directly to the shared process table, and the snapshot lists it after the
  // executable's own module.
  platform::ProcessTable(MachineRoot())
      .AddModule(word.dwProcessId, u"C:\\Program Files (x86)\\PDF Parvantel 9\\creator-word-plugin.dll");

  DWORD error = 0;
  const std::vector<std::u16string> expected = {
      u"WINWORD.EXE|C:\\Program Files (x86)\\Microsoft Office\\WINWORD.EXE",
      u"creator-word-plugin.dll|C:\\Program Files (x86)\\PDF Parvantel 9\\creator-word-plugin.dll"};
  EXPECT_EQ(Modules(word.dwProcessId, error), expected);
  EXPECT_EQ(error, 0u);

  // Under the default profile, this 32-bit caller cannot read the module list of the process under
  // Program Files.
  EXPECT_TRUE(Modules(excel.dwProcessId, error).empty());
  EXPECT_EQ(error, ERROR_PARTIAL_COPY);

  const auto own = Modules(0, error);
  ASSERT_EQ(own.size(), 1u);
  // Only the prefix is checked, since the rest of the caller's path, after the Z: drive, depends
  // on where the test binary lives.
  EXPECT_TRUE(own[0].starts_with(u"pv_platform_kernel32_tests|Z:\\"));

  TerminateProcess(word.hProcess, 0);
  WaitForSingleObject(word.hProcess, INFINITE);
  // Once the process has ended, a module snapshot for its id fails with ERROR_INVALID_PARAMETER.
  EXPECT_TRUE(Modules(word.dwProcessId, error).empty());
  EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
}

TEST_F(ToolhelpTest, A64BitCallerReadsEveryModuleList) {
  platform::MachineProfile profile;
  // Only process_32bit changes here, and now the EXCEL.EXE list, refused to the 32-bit caller
  // above, is read with its single module.
  profile.process_32bit = false;
  platform::SaveProfile(MachineRoot(), profile);
  InstallChild(u"C:\\Program Files\\Microsoft Office\\EXCEL.EXE");
  const auto excel = Start(u"\"C:\\Program Files\\Microsoft Office\\EXCEL.EXE\" sleep");
  ASSERT_EQ(ChildReport(excel.dwProcessId), "ready");
  DWORD error = 0;
  EXPECT_EQ(Modules(excel.dwProcessId, error).size(), 1u);
  EXPECT_EQ(error, 0u);
}

}  // namespace
}  // namespace pv::testing
