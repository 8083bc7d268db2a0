/*
 * Implements the COM objects of a task definition as thin views over one TaskData. Each getter of
 * the definition returns a new registration, principal, settings, trigger-collection or
 * action-collection object. The collections in turn return trigger and action views over shared
 * TriggerData and ActionData entries. Every view holds shared pointers to the data, so edits made
 * through any view are seen by all others, and the data lives as long as any view does. DataOf
 * recovers the TaskData from a definition object made here and returns null for any other
 * implementation.
 */
#include "platform/taskschd/definition_objects.h"

#include "platform/ole32/com_object.h"
#include "platform/taskschd/com_support.h"

namespace pv::platform::taskschd {
namespace {

using com::ComObject;
using com::HandOut;

// ToBstr returns E_POINTER on a null out, so every text getter built on this checks its out
// pointer.
HRESULT GetText(const std::u16string& value, BSTR* out) { return ToBstr(value, out); }
HRESULT PutText(std::u16string& value, BSTR text) {
  // A null BSTR stores the empty string.
  value = FromBstr(text);
  return S_OK;
}
template <typename T>
HRESULT GetValue(const T& value, T* out) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}
HRESULT GetFlag(bool value, VARIANT_BOOL* out) {
  // Converts to VARIANT_TRUE (-1) or VARIANT_FALSE (0), not to 1 or 0.
  return GetValue<VARIANT_BOOL>(value ? VARIANT_TRUE : VARIANT_FALSE, out);
}

// Every part keeps the whole definition alive.
template <typename Interface>
class Part : public ComObject<Interface> {
 public:
  explicit Part(std::shared_ptr<TaskData> task) : task_(std::move(task)) {}

 protected:
  std::shared_ptr<TaskData> task_;
};

class RegistrationInfo : public Part<IRegistrationInfo> {
 public:
  using Part::Part;
  HRESULT get_Author(BSTR* out) override { return GetText(task_->author, out); }
  HRESULT put_Author(BSTR text) override { return PutText(task_->author, text); }
  HRESULT get_Description(BSTR* out) override { return GetText(task_->description, out); }
  HRESULT put_Description(BSTR text) override { return PutText(task_->description, text); }
  HRESULT get_Version(BSTR* out) override { return GetText(task_->version, out); }
  HRESULT put_Version(BSTR text) override { return PutText(task_->version, text); }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IRegistrationInfo; }
};

class Principal : public Part<IPrincipal> {
 public:
  using Part::Part;
  HRESULT get_UserId(BSTR* out) override { return GetText(task_->user_id, out); }
  HRESULT get_GroupId(BSTR* out) override { return GetText(task_->group_id, out); }
  HRESULT put_GroupId(BSTR text) override { return PutText(task_->group_id, text); }
  HRESULT get_LogonType(TASK_LOGON_TYPE* out) override { return GetValue(task_->logon_type, out); }
  HRESULT put_LogonType(TASK_LOGON_TYPE logon) override {
    // Accepts the whole range from TASK_LOGON_NONE through
    // TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD. Anything outside it is rejected and leaves the
    // stored value unchanged.
    if (logon < TASK_LOGON_NONE || logon > TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD) return E_INVALIDARG;
    task_->logon_type = logon;
    return S_OK;
  }
  HRESULT get_RunLevel(TASK_RUNLEVEL_TYPE* out) override { return GetValue(task_->run_level, out); }
  HRESULT put_RunLevel(TASK_RUNLEVEL_TYPE level) override {
    // Only the two defined run levels are accepted. Any other number gives E_INVALIDARG and leaves
    // the value unchanged.
    if (level != TASK_RUNLEVEL_LUA && level != TASK_RUNLEVEL_HIGHEST) return E_INVALIDARG;
    task_->run_level = level;
    return S_OK;
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IPrincipal; }
};

class Settings : public Part<ITaskSettings> {
 public:
  using Part::Part;
  HRESULT get_Enabled(VARIANT_BOOL* out) override { return GetFlag(task_->enabled, out); }
  HRESULT put_Enabled(VARIANT_BOOL value) override { return Put(task_->enabled, value); }
  HRESULT get_StartWhenAvailable(VARIANT_BOOL* out) override { return GetFlag(task_->start_when_available, out); }
  HRESULT put_StartWhenAvailable(VARIANT_BOOL value) override { return Put(task_->start_when_available, value); }
  HRESULT get_RunOnlyIfNetworkAvailable(VARIANT_BOOL* out) override {
    return GetFlag(task_->run_only_if_network_available, out);
  }
  HRESULT put_RunOnlyIfNetworkAvailable(VARIANT_BOOL value) override {
    return Put(task_->run_only_if_network_available, value);
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_ITaskSettings; }

 private:
  static HRESULT Put(bool& flag, VARIANT_BOOL value) {
    // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE, so a caller passing 1 sets
    // the flag.
    flag = value != VARIANT_FALSE;
    return S_OK;
  }
};

class RepetitionPattern : public Part<IRepetitionPattern> {
 public:
  // Keeps its own reference to the trigger it edits, besides the whole task.
  RepetitionPattern(std::shared_ptr<TaskData> task, std::shared_ptr<TriggerData> trigger)
      : Part(std::move(task)), trigger_(std::move(trigger)) {}
  // Interval and duration are stored as the text given; no format is checked.
  HRESULT get_Interval(BSTR* out) override { return GetText(trigger_->repetition_interval, out); }
  HRESULT put_Interval(BSTR text) override { return PutText(trigger_->repetition_interval, text); }
  HRESULT get_Duration(BSTR* out) override { return GetText(trigger_->repetition_duration, out); }
  HRESULT put_Duration(BSTR text) override { return PutText(trigger_->repetition_duration, text); }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IRepetitionPattern; }

 private:
  std::shared_ptr<TriggerData> trigger_;
};

class DailyTrigger : public Part<IDailyTrigger> {
 public:
  DailyTrigger(std::shared_ptr<TaskData> task, std::shared_ptr<TriggerData> trigger)
      : Part(std::move(task)), trigger_(std::move(trigger)) {}
  HRESULT get_Type(TASK_TRIGGER_TYPE2* out) override { return GetValue(trigger_->type, out); }
  HRESULT get_Repetition(IRepetitionPattern** out) override {
    // Each call makes a new view over the same trigger data, so two pattern objects from one
    // trigger see each other's edits.
    return HandOut(new RepetitionPattern(task_, trigger_), out);
  }
  HRESULT get_StartBoundary(BSTR* out) override { return GetText(trigger_->start_boundary, out); }
  HRESULT put_StartBoundary(BSTR text) override { return PutText(trigger_->start_boundary, text); }
  HRESULT get_DaysInterval(SHORT* out) override { return GetValue(trigger_->days_interval, out); }
  HRESULT put_DaysInterval(SHORT days) override {
    // Rejects 0, negative values and values over 365. For example, 366 gives E_INVALIDARG and
    // keeps the old interval.
    if (days < 1 || days > 365) return E_INVALIDARG;
    trigger_->days_interval = days;
    return S_OK;
  }

 protected:
  // Accepts both the ITrigger and IDailyTrigger IDs, since every trigger made here is a daily one.
  bool Implements(REFIID iid) const override { return iid == IID_ITrigger || iid == IID_IDailyTrigger; }

 private:
  std::shared_ptr<TriggerData> trigger_;
};

class ExecAction : public Part<IExecAction> {
 public:
  ExecAction(std::shared_ptr<TaskData> task, std::shared_ptr<ActionData> action)
      : Part(std::move(task)), action_(std::move(action)) {}
  HRESULT get_Type(TASK_ACTION_TYPE* out) override { return GetValue(action_->type, out); }
  HRESULT get_Path(BSTR* out) override { return GetText(action_->path, out); }
  HRESULT put_Path(BSTR text) override { return PutText(action_->path, text); }
  HRESULT get_Arguments(BSTR* out) override { return GetText(action_->arguments, out); }
  HRESULT put_Arguments(BSTR text) override { return PutText(action_->arguments, text); }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IAction || iid == IID_IExecAction; }

 private:
  std::shared_ptr<ActionData> action_;
};

class TriggerCollection : public Part<ITriggerCollection> {
 public:
  using Part::Part;
  HRESULT get_Count(LONG* out) override { return GetValue(static_cast<LONG>(task_->triggers.size()), out); }
  HRESULT get_Item(LONG index, ITrigger** out) override {
    // Indexes are 1-based. With two triggers, 1 and 2 map to triggers[0] and triggers[1], while 0
    // or 3 give E_INVALIDARG.
    if (index < 1 || index > static_cast<LONG>(task_->triggers.size())) return E_INVALIDARG;
    // Each call makes a new view over the stored shared entry, so edits through it change the
    // definition itself.
    return HandOut(new DailyTrigger(task_, task_->triggers[index - 1]), out);
  }
  HRESULT Create(TASK_TRIGGER_TYPE2 type, ITrigger** out) override {
    // Checked before anything is appended, so a null out leaves the trigger list unchanged.
    if (out == nullptr) return E_POINTER;
    // Only daily triggers are modelled. Any other type gets E_NOTIMPL and adds nothing.
    if (type != TASK_TRIGGER_DAILY) return E_NOTIMPL;
    auto trigger = std::make_shared<TriggerData>();
    // The entry joins the task before it is handed out, so it stays in the definition even if the
    // caller releases the returned object at once.
    task_->triggers.push_back(trigger);
    return HandOut(new DailyTrigger(task_, trigger), out);
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_ITriggerCollection; }
};

class ActionCollection : public Part<IActionCollection> {
 public:
  using Part::Part;
  HRESULT get_Count(LONG* out) override { return GetValue(static_cast<LONG>(task_->actions.size()), out); }
  HRESULT get_Item(LONG index, IAction** out) override {
    if (index < 1 || index > static_cast<LONG>(task_->actions.size())) return E_INVALIDARG;
    return HandOut(new ExecAction(task_, task_->actions[index - 1]), out);
  }
  HRESULT Create(TASK_ACTION_TYPE type, IAction** out) override {
    if (out == nullptr) return E_POINTER;
    // As with triggers, only executable actions are supported, and the new action is appended
    // before it is handed out.
    if (type != TASK_ACTION_EXEC) return E_NOTIMPL;
    auto action = std::make_shared<ActionData>();
    task_->actions.push_back(action);
    return HandOut(new ExecAction(task_, action), out);
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IActionCollection; }
};

class TaskDefinition : public Part<ITaskDefinition> {
 public:
  using Part::Part;
  // No child object is cached, so repeated calls return distinct objects over the same TaskData.
  HRESULT get_RegistrationInfo(IRegistrationInfo** out) override { return HandOut(new RegistrationInfo(task_), out); }
  HRESULT get_Principal(IPrincipal** out) override { return HandOut(new Principal(task_), out); }
  HRESULT get_Settings(ITaskSettings** out) override { return HandOut(new Settings(task_), out); }
  HRESULT get_Triggers(ITriggerCollection** out) override { return HandOut(new TriggerCollection(task_), out); }
  HRESULT get_Actions(IActionCollection** out) override { return HandOut(new ActionCollection(task_), out); }

  // Returns the shared pointer itself, not a copy of the data.
  const std::shared_ptr<TaskData>& Data() const { return task_; }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_ITaskDefinition; }
};

}  // namespace

// The data is shared, not copied, so later edits through `data` are seen by the object.
ITaskDefinition* NewDefinitionObject(std::shared_ptr<TaskData> data) { return new TaskDefinition(std::move(data)); }

std::shared_ptr<TaskData> DataOf(ITaskDefinition* definition) {
  // The dynamic_cast separates objects made here from other ITaskDefinition implementations, which
  // yield null. A null definition also yields null.
  const auto* ours = dynamic_cast<TaskDefinition*>(definition);
  return ours != nullptr ? ours->Data() : nullptr;
}

}  // namespace pv::platform::taskschd
