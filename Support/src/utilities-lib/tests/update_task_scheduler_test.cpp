/*
 * Exercises AddTask, RemoveTask, EnableTask and StopTask on a provisioned machine, then inspects
 * the result through a separate Task Scheduler connection. The fixture starts a COM apartment and
 * a logger for each test and stops them again afterwards. Folder, UpdateTask and CreateFolder read
 * or prepare the scheduler state around each operation. Problems captures exactly the log problems
 * one call produces. A last test checks the UTC text used as the trigger's start boundary.
 */
#include "Support/src/utilities-lib/update_task_scheduler.h"

#include <climits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "Support/src/utilities-lib/com_ptr.h"
#include "platform/include/taskschd.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "tests/support/log_counter.h"

namespace Scheduler {
namespace {

using pv::testing::ExpectLog;
using pv::testing::LogCounter;

constexpr char16_t kCompany[] = u"Helmsrode Tarnwick GmbH";
constexpr char16_t kProduct[] = u"PDF Parvantel 9";
constexpr char16_t kTask[] = u"Installer updater";

// Attaches to the BSTR without copying (the false argument), so the returned string is the only
// copy and the BSTR is freed here; a null BSTR gives an empty string.
std::u16string Take(BSTR text) {
  const _bstr_t owned(text, false);
  return owned.GetBSTR() ? std::u16string(owned.GetBSTR(), owned.length()) : std::u16string();
}

// A VT_EMPTY VARIANT for the optional arguments of Connect and RegisterTaskDefinition.
VARIANT Empty() {
  VARIANT value;
  VariantInit(&value);
  return value;
}

// Looks at the scheduler as another program would, after the operations under test.
class UpdateTaskSchedulerTest : public pv::testing::ProvisionedMachineTest {
 protected:
  // The base fixture runs first so the machine exists before COM and the logger are started; the
  // logger writes to the installation's logs folder.
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    logger_.emplace(u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\logs");
  }
  // Undoes SetUp in reverse order, closing the logger before leaving the COM apartment.
  void TearDown() override {
    logger_.reset();
    CoUninitialize();
  }

  // Opens a fresh, separate scheduler connection on each call, so what the test sees does not
  // depend on the code under test.
  ComPtr<ITaskService> Service() {
    ComPtr<ITaskService> service;
    EXPECT_EQ(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                               service.ReceiveVoid()),
              S_OK);
    EXPECT_EQ(service->Connect(Empty(), Empty(), Empty(), Empty()), S_OK);
    return service;
  }

  // The folder at `path` ("\" for the root); empty when it does not exist.
  ComPtr<ITaskFolder> Folder(const char16_t* path) {
    ComPtr<ITaskFolder> folder;
    // The HRESULT is ignored on purpose: a missing folder leaves the pointer empty, which callers
    // test as false.
    Service()->GetFolder(_bstr_t(path).GetBSTR(), folder.Receive());
    return folder;
  }

  ComPtr<ITaskFolder> CreateFolder(const char16_t* parent, const char16_t* name) {
    VARIANT security = Empty();
    ComPtr<ITaskFolder> folder;
    EXPECT_EQ(Folder(parent)->CreateFolder(_bstr_t(name).GetBSTR(), security, folder.Receive()), S_OK);
    return folder;
  }

  // Empty when the company folder, the product folder or the task itself is missing, so a test can
  // check for the task with a single test of the pointer.
  ComPtr<IRegisteredTask> UpdateTask() {
    ComPtr<IRegisteredTask> task;
    if (ComPtr<ITaskFolder> product = Folder(u"\\Helmsrode Tarnwick GmbH\\PDF Parvantel 9")) {
      product->GetTask(_bstr_t(kTask).GetBSTR(), task.Receive());
    }
    return task;
  }

  // Registers a plain exec task so a folder holds something other than the update task, letting
  // tests check that removal keeps non-empty folders.
  void RegisterOtherTask(const char16_t* folder, const char16_t* name) {
    ComPtr<ITaskDefinition> definition;
    ASSERT_EQ(Service()->NewTask(0, definition.Receive()), S_OK);
    ComPtr<IActionCollection> actions;
    ASSERT_EQ(definition->get_Actions(actions.Receive()), S_OK);
    ComPtr<IAction> action;
    ASSERT_EQ(actions->Create(TASK_ACTION_EXEC, action.Receive()), S_OK);
    ComPtr<IExecAction> exec;
    ASSERT_EQ(action->QueryInterface(IID_IExecAction, exec.ReceiveVoid()), S_OK);
    ASSERT_EQ(exec->put_Path(_bstr_t(u"C:\\Windows\\notepad.exe").GetBSTR()), S_OK);
    ComPtr<IRegisteredTask> task;
    ASSERT_EQ(Folder(folder)->RegisterTaskDefinition(_bstr_t(name).GetBSTR(), definition.get(), TASK_CREATE_OR_UPDATE,
                                                     Empty(), Empty(), TASK_LOGON_INTERACTIVE_TOKEN, Empty(),
                                                     task.Receive()),
              S_OK);
  }

  // The errors logged by `call`, which must answer `expected`.
  template <typename Call>
  std::vector<std::string> Problems(bool expected, Call call) {
    // Resetting before the call keeps earlier log lines out, and resetting after keeps these
    // problems out of the next counts.
    LogCounter::Instance().Reset();
    EXPECT_EQ(call(), expected);
    auto problems = LogCounter::Instance().Problems();
    LogCounter::Instance().Reset();
    return problems;
  }

  std::optional<Log::Testing::ScopedTestLogger> logger_;
};

TEST_F(UpdateTaskSchedulerTest, AddTaskRegistersTheFullDefinitionInNewFolders) {
  ExpectLog quiet(0, 0);
  // The company folder must be absent at first, so AddTask has to create both folders itself.
  ASSERT_FALSE(Folder(u"\\Helmsrode Tarnwick GmbH"));
  ASSERT_TRUE(AddTask());

  ComPtr<IRegisteredTask> task = UpdateTask();
  ASSERT_TRUE(task);
  BSTR text = nullptr;
  ASSERT_EQ(task->get_Path(&text), S_OK);
  EXPECT_EQ(Take(text), u"\\Helmsrode Tarnwick GmbH\\PDF Parvantel 9\\Installer updater");
  VARIANT_BOOL enabled = VARIANT_FALSE;
  ASSERT_EQ(task->get_Enabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);

  ComPtr<ITaskDefinition> definition;
  ASSERT_EQ(task->get_Definition(definition.Receive()), S_OK);
  ComPtr<IRegistrationInfo> info;
  ASSERT_EQ(definition->get_RegistrationInfo(info.Receive()), S_OK);
  info->get_Author(&text);
  EXPECT_EQ(Take(text), u"Tarnwick GmbH");
  info->get_Description(&text);
  EXPECT_EQ(Take(text), u"The task is designed to provide users with up-to-date installer information.");
  info->get_Version(&text);
  EXPECT_EQ(Take(text), u"9.1.59.3267");

  ComPtr<IPrincipal> principal;
  ASSERT_EQ(definition->get_Principal(principal.Receive()), S_OK);
  TASK_LOGON_TYPE logon = TASK_LOGON_NONE;
  principal->get_LogonType(&logon);
  EXPECT_EQ(logon, TASK_LOGON_INTERACTIVE_TOKEN);
  principal->get_GroupId(&text);
  EXPECT_EQ(Take(text), u"S-1-5-4");
  TASK_RUNLEVEL_TYPE level = TASK_RUNLEVEL_LUA;
  principal->get_RunLevel(&level);
  EXPECT_EQ(level, TASK_RUNLEVEL_HIGHEST);

  ComPtr<ITaskSettings> settings;
  ASSERT_EQ(definition->get_Settings(settings.Receive()), S_OK);
  VARIANT_BOOL flag = VARIANT_FALSE;
  settings->get_StartWhenAvailable(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  flag = VARIANT_FALSE;
  settings->get_RunOnlyIfNetworkAvailable(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);

  ComPtr<ITriggerCollection> triggers;
  ASSERT_EQ(definition->get_Triggers(triggers.Receive()), S_OK);
  LONG count = 0;
  triggers->get_Count(&count);
  ASSERT_EQ(count, 1);
  ComPtr<ITrigger> trigger;
  ASSERT_EQ(triggers->get_Item(1, trigger.Receive()), S_OK);
  ComPtr<IDailyTrigger> daily;
  ASSERT_EQ(trigger->QueryInterface(IID_IDailyTrigger, daily.ReceiveVoid()), S_OK);
  SHORT days = 0;
  daily->get_DaysInterval(&days);
  EXPECT_EQ(days, 1);
  daily->get_StartBoundary(&text);
  const std::u16string start = Take(text);
  // "YYYY-MM-DDTHH:MM:SSZ" is exactly 20 characters, so the start boundary is a full UTC timestamp
  // taken when the task was registered.
  EXPECT_EQ(start.size(), 20u);
  EXPECT_EQ(start.back(), u'Z');
  ComPtr<IRepetitionPattern> repetition;
  ASSERT_EQ(daily->get_Repetition(repetition.Receive()), S_OK);
  repetition->get_Duration(&text);
  // The daily trigger repeats every four hours for 95 days.
  EXPECT_EQ(Take(text), u"P95D");
  repetition->get_Interval(&text);
  EXPECT_EQ(Take(text), u"PT4H");

  ComPtr<IActionCollection> actions;
  ASSERT_EQ(definition->get_Actions(actions.Receive()), S_OK);
  actions->get_Count(&count);
  ASSERT_EQ(count, 1);
  ComPtr<IAction> action;
  ASSERT_EQ(actions->get_Item(1, action.Receive()), S_OK);
  ComPtr<IExecAction> exec;
  ASSERT_EQ(action->QueryInterface(IID_IExecAction, exec.ReceiveVoid()), S_OK);
  exec->get_Path(&text);
  EXPECT_EQ(Take(text), u"C:\\ProgramData\\PDF Parvantel 9\\Installation\\PDF_Parvantel_9_Installer.exe");
  exec->get_Arguments(&text);
  EXPECT_EQ(Take(text), u"/check-updates");

  // Registering again replaces the task in the same folders.
  ASSERT_TRUE(AddTask());
  ComPtr<ITaskFolderCollection> folders;
  // After the second AddTask, the root still holds a single folder, so re-registering found the
  // existing company folder instead of adding a second one.
  ASSERT_EQ(Folder(u"\\")->GetFolders(0, folders.Receive()), S_OK);
  folders->get_Count(&count);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(UpdateTask());
}

TEST_F(UpdateTaskSchedulerTest, DisableStopReEnableAndRemove) {
  ExpectLog quiet(0, 0);
  ASSERT_TRUE(AddTask());
  // EnableTask switches the task off, so the check that follows expects VARIANT_FALSE.
  ASSERT_TRUE(EnableTask());
  VARIANT_BOOL enabled = VARIANT_TRUE;
  UpdateTask()->get_Enabled(&enabled);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  EXPECT_TRUE(StopTask());

  // AddTask deletes and re-registers, which brings back the enabled flag that EnableTask cleared.
  ASSERT_TRUE(AddTask());  // a fresh registration is enabled again
  UpdateTask()->get_Enabled(&enabled);
  EXPECT_EQ(enabled, VARIANT_TRUE);

  ASSERT_TRUE(RemoveTask());
  // Removing the only task empties the product folder and then the company folder, so both folders
  // go.
  EXPECT_FALSE(Folder(u"\\Helmsrode Tarnwick GmbH"));
  // Nothing left to remove is no failure; without folders there is nothing to disable or stop.
  EXPECT_TRUE(RemoveTask());
  EXPECT_FALSE(EnableTask());
  EXPECT_FALSE(StopTask());
}

TEST_F(UpdateTaskSchedulerTest, AMissingTaskInExistingFoldersIsALoggedFailure) {
  // Both folders exist but the task does not, so each operation's task lookup or deletion fails
  // inside Guarded and is logged.
  CreateFolder(u"\\", kCompany);
  CreateFolder(u"\\Helmsrode Tarnwick GmbH", kProduct);
  // Each operation must fail with exactly one error line from the installer module.
  for (auto operation : {&RemoveTask, &EnableTask, &StopTask}) {
    const auto problems = Problems(false, operation);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems.front().starts_with("error: [inst][")) << problems.front();
  }
  // A failed operation must leave the existing folders in place.
  EXPECT_TRUE(Folder(u"\\Helmsrode Tarnwick GmbH\\PDF Parvantel 9"));
}

TEST_F(UpdateTaskSchedulerTest, RemovalKeepsFoldersThatStillHoldOtherTasks) {
  ExpectLog quiet(0, 0);
  ASSERT_TRUE(AddTask());
  // The other task keeps the product folder non-empty, so RemoveTask must stop after deleting only
  // its own task.
  RegisterOtherTask(u"\\Helmsrode Tarnwick GmbH\\PDF Parvantel 9", u"Other task");
  ASSERT_TRUE(RemoveTask());
  EXPECT_FALSE(UpdateTask());
  EXPECT_TRUE(Folder(u"\\Helmsrode Tarnwick GmbH\\PDF Parvantel 9"));

  // An empty company folder without the product folder goes.
  Folder(u"\\Helmsrode Tarnwick GmbH\\PDF Parvantel 9")->DeleteTask(_bstr_t(u"Other task").GetBSTR(), 0);
  // Once the product folder is deleted by hand, RemoveTask takes the branch where the product
  // folder is missing and removes the empty company folder on its own.
  Folder(u"\\Helmsrode Tarnwick GmbH")->DeleteFolder(_bstr_t(kProduct).GetBSTR(), 0);
  ASSERT_TRUE(RemoveTask());
  EXPECT_FALSE(Folder(u"\\Helmsrode Tarnwick GmbH"));
}

TEST_F(UpdateTaskSchedulerTest, ACompanyFolderInOtherLetterCaseIsNotTaken) {
  // The folder lookup compares names exactly, so AddTask does not take this folder and tries to
  // create its own company folder. The test expects that attempt to fail and be logged once under
  // the operation name AddTask.
  CreateFolder(u"\\", u"helmsrode tarnwick gmbh");
  const auto problems = Problems(false, &AddTask);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(problems.front().starts_with("error: [inst][")) << problems.front();
  EXPECT_NE(problems.front().find("[AddTask]"), std::string::npos) << problems.front();
}

TEST(UpdateTaskStartBoundary, FormatsUtcOrFallsBack) {
  EXPECT_EQ(Detail::StartBoundaryText(0), u"1970-01-01T00:00:00Z");
  EXPECT_EQ(Detail::StartBoundaryText(1767225599), u"2025-12-31T23:59:59Z");
  // No UTC time can be derived from LLONG_MAX, so the fixed fallback text is returned.
  EXPECT_EQ(Detail::StartBoundaryText(LLONG_MAX), u"2010-01-01T00:00:00Z");
}

}  // namespace
}  // namespace Scheduler
