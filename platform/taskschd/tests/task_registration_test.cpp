// What registration accepts, refuses and stores.

#include "platform/taskschd/tests/scheduler_fixture.h"

namespace pv::testing {
namespace {

// Registers definitions in the root folder and compares the HRESULT of each registration with the
// code a case expects.
class TaskRegistration : public SchedulerTest {
 protected:
  // A definition with one daily trigger and one program; `edit` changes it before use.
  template <typename Edit>
  HRESULT RegisterDaily(Edit edit, LONG flags = TASK_CREATE_OR_UPDATE, const char16_t* name = u"Daily") {
    // Builds the definition anew on each call, so an edit from one case never reaches the next.
    // The edit runs after the defaults are set, so it can overwrite or clear any of them.
    Ptr<ITaskService> service = Connect();
    Ptr<ITaskDefinition> definition;
    EXPECT_EQ(service->NewTask(0, &definition), S_OK);
    Ptr<ITriggerCollection> triggers;
    definition->get_Triggers(&triggers);
    Ptr<ITrigger> trigger;
    EXPECT_EQ(triggers->Create(TASK_TRIGGER_DAILY, &trigger), S_OK);
    // A valid UTC start, so that only the edit decides whether the definition is refused.
    trigger->put_StartBoundary(Bstr(u"2010-01-01T00:00:00Z"));
    Ptr<IRepetitionPattern> repetition;
    // The repetition pattern is fetched but left unset here; only the cases about Interval and
    // Duration fill it in.
    trigger->get_Repetition(&repetition);
    Ptr<IActionCollection> actions;
    definition->get_Actions(&actions);
    Ptr<IAction> action;
    EXPECT_EQ(actions->Create(TASK_ACTION_EXEC, &action), S_OK);
    Ptr<IExecAction> exec = action.As<IExecAction>(IID_IExecAction);
    exec->put_Path(Bstr(u"C:\\run.exe"));
    edit(definition.get(), repetition.get(), trigger.get(), exec.get());
    Ptr<ITaskFolder> root;
    EXPECT_EQ(service->GetFolder(Bstr(u"\\"), &root), S_OK);
    Ptr<IRegisteredTask> task;
    // Returns the result rather than asserting it, so each case can check its own code. The name
    // defaults to Daily, the name whose store file the flag test looks for.
    return root->RegisterTaskDefinition(Bstr(name), definition.get(), flags, Empty(), Empty(),
                                        TASK_LOGON_INTERACTIVE_TOKEN, Empty(), &task);
  }
};

TEST_F(TaskRegistration, DefinitionsAreCheckedBeforeTheyAreStored) {
  using Edit = void (*)(ITaskDefinition*, IRepetitionPattern*, ITrigger*, IExecAction*);
  // what names the case in a failure message; the captureless lambdas convert to the Edit function
  // pointer.
  struct {
    const char* what;
    Edit edit;
    HRESULT expected;
  } const cases[] = {
      {"complete", [](ITaskDefinition*, IRepetitionPattern*, ITrigger*, IExecAction*) {}, S_OK},
      {"start with offset",
       [](ITaskDefinition*, IRepetitionPattern*, ITrigger* t, IExecAction*) {
         // A start with a +01:00 offset instead of Z is accepted.
         t->put_StartBoundary(Bstr(u"2024-02-29T23:59:59+01:00"));
       },
       S_OK},
      {"repeating every 4 hours for 95 days",
       [](ITaskDefinition*, IRepetitionPattern* r, ITrigger*, IExecAction*) {
         // A 95-day window repeating every 4 hours, far longer than its interval, is accepted.
         r->put_Duration(Bstr(u"P95D"));
         r->put_Interval(Bstr(u"PT4H"));
       },
       S_OK},
      {"no program", [](ITaskDefinition*, IRepetitionPattern*, ITrigger*, IExecAction* a) { a->put_Path(Bstr(u"")); },
       SCHED_E_MISSINGNODE},
      {"no start",
       [](ITaskDefinition*, IRepetitionPattern*, ITrigger* t, IExecAction*) { t->put_StartBoundary(nullptr); },
       SCHED_E_MISSINGNODE},
      {"start not a time",
       [](ITaskDefinition*, IRepetitionPattern*, ITrigger* t, IExecAction*) {
         // Month 13 is well formed as text but is not a real time, so it is refused as an invalid
         // value rather than a missing one.
         t->put_StartBoundary(Bstr(u"2024-13-01T00:00:00Z"));
       },
       SCHED_E_INVALIDVALUE},
      {"interval under a minute",
       [](ITaskDefinition*, IRepetitionPattern* r, ITrigger*, IExecAction*) { r->put_Interval(Bstr(u"PT30S")); },
       SCHED_E_INVALIDVALUE},
      {"interval malformed",
       [](ITaskDefinition*, IRepetitionPattern* r, ITrigger*, IExecAction*) { r->put_Interval(Bstr(u"4H")); },
       SCHED_E_INVALIDVALUE},
      {"duration shorter than interval",
       [](ITaskDefinition*, IRepetitionPattern* r, ITrigger*, IExecAction*) {
         // With a 4-hour interval and a 1-hour duration, the window ends before the second run,
         // and the definition is refused.
         r->put_Interval(Bstr(u"PT4H"));
         r->put_Duration(Bstr(u"PT1H"));
       },
       SCHED_E_INVALIDVALUE},
      {"duration without interval",
       [](ITaskDefinition*, IRepetitionPattern* r, ITrigger*, IExecAction*) { r->put_Duration(Bstr(u"P95D")); },
       SCHED_E_MISSINGNODE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegisterDaily(c.edit), c.expected) << c.what;
  }
  // The fixture's Register with an empty program path fails like clearing the path in a built
  // definition.
  EXPECT_EQ(Register(Folder(u"\\").get(), u"Nothing to run", u""), SCHED_E_MISSINGNODE);
  Ptr<ITaskDefinition> definition;
  // A bare definition from NewTask has no trigger and no action. Registering it reports the
  // missing node instead of storing an empty task.
  ASSERT_EQ(Connect()->NewTask(0, &definition), S_OK);
  Ptr<IRegisteredTask> task;
  EXPECT_EQ(Folder(u"\\")->RegisterTaskDefinition(Bstr(u"No action"), definition.get(), TASK_CREATE, Empty(), Empty(),
                                                  TASK_LOGON_INTERACTIVE_TOKEN, Empty(), &task),
            SCHED_E_MISSINGNODE);
}

TEST_F(TaskRegistration, CreateUpdateValidateAndDisableFlags) {
  auto nothing = [](ITaskDefinition*, IRepetitionPattern*, ITrigger*, IExecAction*) {};
  // TASK_UPDATE alone needs an existing task; none is registered yet, so the call reports file not
  // found.
  EXPECT_EQ(RegisterDaily(nothing, TASK_UPDATE), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // Validation only checks the definition: the call succeeds but writes no store file.
  EXPECT_EQ(RegisterDaily(nothing, TASK_VALIDATE_ONLY | TASK_CREATE), S_OK);
  EXPECT_FALSE(std::filesystem::exists(StoreFile("Daily.json")));
  // TASK_DISABLE stores the task disabled, as the state read below shows.
  EXPECT_EQ(RegisterDaily(nothing, TASK_CREATE | TASK_DISABLE), S_OK);
  // Names are compared regardless of case, so DAILY collides with Daily under TASK_CREATE.
  EXPECT_EQ(RegisterDaily(nothing, TASK_CREATE, u"DAILY"), HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
  Ptr<IRegisteredTask> task;
  // Lookup by name ignores case too.
  ASSERT_EQ(Folder(u"\\")->GetTask(Bstr(u"daily"), &task), S_OK);
  TASK_STATE state = TASK_STATE_UNKNOWN;
  task->get_State(&state);
  EXPECT_EQ(state, TASK_STATE_DISABLED);

  // An update under another case keeps the stored name.
  EXPECT_EQ(RegisterDaily(nothing, TASK_UPDATE, u"DAILY"), S_OK);
  // The task object read earlier now reports READY, since the new definition is enabled by
  // default; its state follows the store rather than staying as it was.
  task->get_State(&state);
  EXPECT_EQ(state, TASK_STATE_READY);
  // The file keeps the first spelling, Daily.
  EXPECT_TRUE(std::filesystem::exists(StoreFile("Daily.json")));
  // Flags of 0 ask for neither create nor update, and are refused as an invalid argument.
  EXPECT_EQ(RegisterDaily(nothing, 0), E_INVALIDARG);
}

TEST_F(TaskRegistration, UnmodelledAccountsAndSecurityAreRefused) {
  Ptr<ITaskDefinition> definition;
  ASSERT_EQ(Connect()->NewTask(0, &definition), S_OK);
  // One BSTR variant serves as user id, as task security and as folder security; VariantClear at
  // the end frees the string.
  VARIANT text = Empty();
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"D:(A;;FA;;;BA)");
  Ptr<IRegisteredTask> task;
  Ptr<ITaskFolder> root = Folder(u"\\");
  // The definition is bare, yet the result is E_NOTIMPL rather than SCHED_E_MISSINGNODE: a
  // password logon with a user is refused before the definition is checked.
  EXPECT_EQ(root->RegisterTaskDefinition(Bstr(u"T"), definition.get(), TASK_CREATE, text, Empty(), TASK_LOGON_PASSWORD,
                                         Empty(), &task),
            E_NOTIMPL);
  EXPECT_EQ(root->RegisterTaskDefinition(Bstr(u"T"), definition.get(), TASK_CREATE, Empty(), Empty(),
                                         TASK_LOGON_INTERACTIVE_TOKEN, text, &task),
            E_NOTIMPL);
  Ptr<ITaskFolder> folder;
  EXPECT_EQ(root->CreateFolder(Bstr(u"F"), text, &folder), E_NOTIMPL);
  VariantClear(&text);
}

TEST_F(TaskRegistration, ARegisteredDefinitionIsACopy) {
  ASSERT_EQ(Register(Folder(u"\\").get(), u"Copy", u"C:\\first.exe"), S_OK);
  Ptr<IRegisteredTask> task;
  ASSERT_EQ(Folder(u"\\")->GetTask(Bstr(u"Copy"), &task), S_OK);
  Ptr<ITaskDefinition> definition;
  ASSERT_EQ(task->get_Definition(&definition), S_OK);
  Ptr<IActionCollection> actions;
  definition->get_Actions(&actions);
  Ptr<IAction> action;
  ASSERT_EQ(actions->get_Item(1, &action), S_OK);
  action.As<IExecAction>(IID_IExecAction)->put_Path(Bstr(u"C:\\second.exe"));

  // Reads the definition anew on each call, so it shows what the store holds rather than the
  // object edited above.
  auto stored_path = [&] {
    Ptr<ITaskDefinition> fresh;
    EXPECT_EQ(task->get_Definition(&fresh), S_OK);
    Ptr<IActionCollection> list;
    fresh->get_Actions(&list);
    Ptr<IAction> first;
    EXPECT_EQ(list->get_Item(1, &first), S_OK);
    BSTR path = nullptr;
    first.As<IExecAction>(IID_IExecAction)->get_Path(&path);
    return Take(path);
  };
  // The edit has not reached the store, because get_Definition hands out a copy.
  EXPECT_EQ(stored_path(), u"C:\\first.exe");
  // Registering the edited copy with TASK_UPDATE is what stores the change.
  ASSERT_EQ(Folder(u"\\")->RegisterTaskDefinition(Bstr(u"Copy"), definition.get(), TASK_UPDATE, Empty(), Empty(),
                                                  TASK_LOGON_INTERACTIVE_TOKEN, Empty(), &task),
            S_OK);
  EXPECT_EQ(stored_path(), u"C:\\second.exe");
}

}  // namespace
}  // namespace pv::testing
