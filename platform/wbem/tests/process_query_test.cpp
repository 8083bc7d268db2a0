/*
 * Checks Win32_Process queries against the process table under the machine root. Each record
 * stands for a live Linux process, either this test or its parent. Each takes its start time from
 * ReadLinuxProcess, so the records match running processes; an ended one is marked with
 * RecordExit. Queries go through AskWmi, except in the last test, which drives the enumerator
 * itself.
 */
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/include/wbemcli.h"
#include "platform/kernel32/linux_process.h"
#include "platform/kernel32/process_table.h"
#include "platform/machine/provision.h"
#include "platform/wbem/tests/wmi_client.h"
#include "tests/support/machine_root.h"

namespace pv::testing {
namespace {

using pv::platform::ProcessRecord;

// The table's records stand for live Linux processes: this test and its parent.
class ProcessQueryTest : public MachineRootTest {
 protected:
  void SetUp() override { pv::platform::ProvisionMachineFolders(MachineRoot()); }

  // A failed read is flagged by EXPECT_TRUE and leaves the start time at 0. The module list holds
  // just the image.
  ProcessRecord Record(pid_t pid, const std::u16string& image, const std::u16string& command_line) {
    const auto state = pv::platform::ReadLinuxProcess(pid);
    EXPECT_TRUE(state.has_value());
    ProcessRecord record;
    record.pid = static_cast<DWORD>(pid);
    record.start_time = state ? state->start_time : 0;
    record.image_path = image;
    record.command_line = command_line;
    record.modules = {image};
    return record;
  }

  void Add(const ProcessRecord& record) { pv::platform::ProcessTable(MachineRoot()).Add(record, true); }

  // The process id is quoted, yet the query must still match the numeric property.
  static std::string ByIdQuery(DWORD pid) {
    return "SELECT CommandLine FROM Win32_Process WHERE ProcessId = '" + std::to_string(pid) + "'";
  }
};

TEST_F(ProcessQueryTest, CommandLinesComeFromTheProcessTable) {
  const auto own = Record(getpid(), u"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe",
                          u"\"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe\" /tray");
  const auto parent = Record(getppid(), u"C:\\Windows\\explorer.exe", u"C:\\Windows\\Explorer.EXE");
  Add(own);
  Add(parent);

  for (const auto* record : {&own, &parent}) {
    const auto answer = AskWmi(ByIdQuery(record->pid), u"CommandLine");
    EXPECT_EQ(answer.query, WBEM_S_NO_ERROR);
    ASSERT_EQ(answer.objects, 1u);
    EXPECT_EQ(answer.type, VT_BSTR);
    EXPECT_EQ(answer.text, record->command_line);
  }
  // Numbers compare quoted or not; names without regard to case.
  const auto id = AskWmi("SELECT ProcessId FROM Win32_Process WHERE Name = 'EXPLORER.EXE'", u"ProcessId");
  EXPECT_EQ(id.type, VT_I4);
  EXPECT_EQ(id.number, static_cast<LONG>(parent.pid));
  const auto name = AskWmi("SELECT * FROM Win32_Process WHERE ProcessId = " + std::to_string(own.pid), u"Name");
  // Name is the file part of the image path.
  EXPECT_EQ(name.text, u"parvantel.exe");
}

TEST_F(ProcessQueryTest, EndedUnknownAndUnreadableProcesses) {
  const auto ended = Record(getppid(), u"C:\\Windows\\notepad.exe", u"notepad.exe C:\\a.txt");
  Add(ended);
  // Once the exit is recorded, the process no longer shows, even though its pid is still running.
  pv::platform::ProcessTable(MachineRoot()).RecordExit(ended.pid, ended.start_time, 0);
  Add(Record(getpid(), u"C:\\Windows\\System32\\svchost.exe", u""));

  const auto gone = AskWmi(ByIdQuery(ended.pid), u"CommandLine");
  EXPECT_EQ(gone.query, WBEM_S_NO_ERROR);
  EXPECT_EQ(gone.objects, 0u);
  // An id that no record has gives an empty result, not an error.
  EXPECT_EQ(AskWmi(ByIdQuery(4000000000u), u"CommandLine").objects, 0u);

  // A command line the table does not hold is no value, not an empty text.
  const auto unreadable = AskWmi(ByIdQuery(static_cast<DWORD>(getpid())), u"CommandLine");
  EXPECT_EQ(unreadable.objects, 1u);
  EXPECT_EQ(unreadable.type, VT_NULL);
}

TEST_F(ProcessQueryTest, NextHandsOutEachObjectOnce) {
  Add(Record(getpid(), u"C:\\a.exe", u"a.exe"));
  Add(Record(getppid(), u"C:\\b.exe", u"b.exe"));
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  IWbemServices* services = nullptr;
  ASSERT_EQ(ConnectCimv2(&services), S_OK);
  const BSTR language = SysAllocString(u"WQL");
  const BSTR query = SysAllocString(u"SELECT Name FROM Win32_Process");
  IEnumWbemClassObject* found = nullptr;
  ASSERT_EQ(services->ExecQuery(language, query, 0x30, nullptr, &found), S_OK);
  IWbemClassObject* objects[3] = {};
  // Preset to 9 so the test shows that Next overwrites it.
  ULONG returned = 9;
  // Asking for three objects when two exist hands out both and returns WBEM_S_FALSE. The caller
  // then releases each object.
  EXPECT_EQ(found->Next(WBEM_INFINITE, 3, objects, &returned), WBEM_S_FALSE);
  EXPECT_EQ(returned, 2u);
  for (ULONG i = 0; i < returned; ++i) objects[i]->Release();
  // Once the enumerator is exhausted, Next hands out nothing and returns WBEM_S_FALSE again.
  EXPECT_EQ(found->Next(WBEM_INFINITE, 1, objects, &returned), WBEM_S_FALSE);
  EXPECT_EQ(returned, 0u);
  found->Release();
  services->Release();
  SysFreeString(language);
  SysFreeString(query);
  CoUninitialize();
}

}  // namespace
}  // namespace pv::testing
