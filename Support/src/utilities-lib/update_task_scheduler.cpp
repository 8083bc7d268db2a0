/*
 * Manages the update task in the Windows Task Scheduler. Each public operation runs its internal
 * counterpart inside Guarded, which supplies the COM apartment and turns every raised failure into
 * a logged false. The internal operations connect to the root folder and walk to the company
 * folder, then the product folder, matching names exactly. They then register, delete, disable or
 * stop the task there. Registration builds a complete new definition in FillDefinition. Removal
 * prunes the folders from the bottom up as they become empty.
 */
#include "Support/src/utilities-lib/update_task_scheduler.h"

#include <ctime>
#include <exception>
#include <string_view>

#include "Installer/src/installer/catalogue/version.h"
#include "Installer/src/installer/folders/InstallerFolders.h"
#include "Installer/src/installer/folders/PathJoin.h"
#include "Installer/src/installer/logging/log.h"
#include "Support/src/utilities-lib/com_error_text.h"
#include "Support/src/utilities-lib/com_ptr.h"
#include "Support/src/utilities-lib/installer_file_name.h"
#include "platform/include/taskschd.h"
#include "win-common/src/scoped_co_initialize.h"

// The internal operations log under their own names, which are not C++ function names.
#define PV_LOG_NAMED(function, severity, parts)                                                    \
  ::Log::Statement(::Log::Module::Installer, ::Log::Level::severity, __FILE__, __LINE__, function, \
                   [&](::Log::Message& pvLogMessage) { pvLogMessage << parts; })

namespace Scheduler {
namespace {

constexpr char16_t kTaskName[] = u"Installer updater";
constexpr char16_t kCompanyFolder[] = u"Helmsrode Tarnwick GmbH";
constexpr char16_t kProductFolder[] = u"PDF Parvantel 9";
constexpr char16_t kArguments[] = u"/check-updates";
constexpr char16_t kAuthor[] = u"Tarnwick GmbH";
constexpr char16_t kDescription[] = u"The task is designed to provide users with up-to-date installer information.";
constexpr char16_t kInteractiveUsers[] = u"S-1-5-4";

// VariantInit makes this VT_EMPTY, which Connect and RegisterTaskDefinition accept for optional
// arguments.
VARIANT EmptyVariant() {
  VARIANT value;
  VariantInit(&value);
  return value;
}

// A VT_BSTR VARIANT that owns `text` (null allowed) for its scope.
class BstrVariant {
 public:
  // text_ owns the BSTR, and value_ only borrows it. The VARIANT must not be used after this
  // object goes, and it must not be cleared with VariantClear.
  explicit BstrVariant(const char16_t* text) : text_(text) {
    value_ = EmptyVariant();
    value_.vt = VT_BSTR;
    value_.bstrVal = text_.GetBSTR();
  }
  const VARIANT& get() const { return value_; }

 private:
  _bstr_t text_;
  VARIANT value_;
};

// The returned BSTR is attached without copying and freed here. A null path gives an empty string,
// which callers treat as a reason not to log.
std::u16string ReadPath(IRegisteredTask& task) {
  BSTR raw = nullptr;
  CheckHr(task.get_Path(&raw));
  const _bstr_t path(raw, false);
  return path.GetBSTR() == nullptr ? std::u16string() : std::u16string(path.GetBSTR(), path.length());
}

// Opens its own scheduler service on each call; any failing step raises through CheckHr.
ComPtr<ITaskFolder> ConnectToRoot() {
  ComPtr<ITaskService> service;
  CheckHr(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                           service.ReceiveVoid()));
  CheckHr(service->Connect(EmptyVariant(), EmptyVariant(), EmptyVariant(), EmptyVariant()));
  ComPtr<ITaskFolder> root;
  CheckHr(service->GetFolder(_bstr_t(u"\\").GetBSTR(), root.Receive()));
  return root;
}

// Creates a second, separate service connection only to obtain a blank definition.
ComPtr<ITaskDefinition> NewDefinition() {
  ComPtr<ITaskService> service;
  CheckHr(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                           service.ReceiveVoid()));
  CheckHr(service->Connect(EmptyVariant(), EmptyVariant(), EmptyVariant(), EmptyVariant()));
  ComPtr<ITaskDefinition> definition;
  CheckHr(service->NewTask(0, definition.Receive()));
  return definition;
}

// The subfolder named exactly `name` (case included); empty when there is none.
ComPtr<ITaskFolder> FindSubfolder(ITaskFolder& parent, std::u16string_view name) {
  ComPtr<ITaskFolderCollection> folders;
  CheckHr(parent.GetFolders(0, folders.Receive()));
  LONG count = 0;
  CheckHr(folders->get_Count(&count));
  // The collection is indexed from 1 to count, with the index passed as a VT_I4 VARIANT.
  for (LONG i = 1; i <= count; ++i) {
    VARIANT index = EmptyVariant();
    index.vt = VT_I4;
    index.lVal = i;
    ComPtr<ITaskFolder> folder;
    CheckHr(folders->get_Item(index, folder.Receive()));
    BSTR raw = nullptr;
    CheckHr(folder->get_Name(&raw));
    const _bstr_t folderName(raw, false);
    // A null name compares as empty, and the comparison is case-sensitive, so a folder that
    // differs only in letter case is not returned.
    if (std::u16string_view(folderName.GetBSTR() ? folderName.GetBSTR() : u"", folderName.length()) == name) {
      return folder;
    }
  }
  return {};
}

ComPtr<ITaskFolder> FindOrCreateSubfolder(ITaskFolder& parent, const char16_t* name) {
  ComPtr<ITaskFolder> folder = FindSubfolder(parent, name);
  if (!folder) {
    // Passes a VT_BSTR holding a null string as the security argument of CreateFolder.
    const BstrVariant defaultSecurity(nullptr);
    CheckHr(parent.CreateFolder(_bstr_t(name).GetBSTR(), defaultSecurity.get(), folder.Receive()));
  }
  return folder;
}

LONG CountSubfolders(ITaskFolder& folder) {
  ComPtr<ITaskFolderCollection> folders;
  CheckHr(folder.GetFolders(0, folders.Receive()));
  LONG count = 0;
  CheckHr(folders->get_Count(&count));
  return count;
}

LONG CountTasks(ITaskFolder& folder) {
  ComPtr<IRegisteredTaskCollection> tasks;
  CheckHr(folder.GetTasks(0, tasks.Receive()));
  LONG count = 0;
  CheckHr(tasks->get_Count(&count));
  return count;
}

void FillDefinition(ITaskDefinition& definition, const std::u16string& program, const std::u16string& arguments) {
  ComPtr<IRegistrationInfo> info;
  CheckHr(definition.get_RegistrationInfo(info.Receive()));
  CheckHr(info->put_Author(_bstr_t(kAuthor).GetBSTR()));
  CheckHr(info->put_Description(_bstr_t(kDescription).GetBSTR()));
  const std::string version = ZundInstaller::kInstallerVersion.ToString();
  // The ASCII characters are widened one by one. An empty version string is not written, so the
  // registration info then keeps no version.
  const std::u16string wideVersion(version.begin(), version.end());  // digits and dots only
  if (!wideVersion.empty()) CheckHr(info->put_Version(_bstr_t(wideVersion.c_str()).GetBSTR()));

  ComPtr<IPrincipal> principal;
  CheckHr(definition.get_Principal(principal.Receive()));
  // The task runs in the interactive token of the well-known Interactive group, with the highest
  // run level.
  CheckHr(principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN));
  CheckHr(principal->put_GroupId(_bstr_t(kInteractiveUsers).GetBSTR()));
  CheckHr(principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST));

  ComPtr<ITaskSettings> settings;
  CheckHr(definition.get_Settings(settings.Receive()));
  CheckHr(settings->put_StartWhenAvailable(VARIANT_TRUE));
  CheckHr(settings->put_RunOnlyIfNetworkAvailable(VARIANT_TRUE));

  ComPtr<ITriggerCollection> triggers;
  CheckHr(definition.get_Triggers(triggers.Receive()));
  if (triggers) {
    ComPtr<ITrigger> trigger;
    CheckHr(triggers->Create(TASK_TRIGGER_DAILY, trigger.Receive()));
    if (trigger) {
      ComPtr<IDailyTrigger> daily;
      CheckHr(trigger->QueryInterface(IID_IDailyTrigger, daily.ReceiveVoid()));
      // The start boundary is the current moment in UTC; if it cannot be formatted,
      // StartBoundaryText returns its fixed fallback.
      const std::u16string start = Detail::StartBoundaryText(static_cast<long long>(std::time(nullptr)));
      CheckHr(daily->put_StartBoundary(_bstr_t(start.c_str()).GetBSTR()));
      CheckHr(daily->put_DaysInterval(1));
      ComPtr<IRepetitionPattern> repetition;
      CheckHr(daily->get_Repetition(repetition.Receive()));
      // Within each daily trigger, the task repeats every four hours for 95 days.
      CheckHr(repetition->put_Duration(_bstr_t(u"P95D").GetBSTR()));
      CheckHr(repetition->put_Interval(_bstr_t(u"PT4H").GetBSTR()));
    }
  }

  ComPtr<IActionCollection> actions;
  CheckHr(definition.get_Actions(actions.Receive()));
  if (actions) {
    ComPtr<IAction> action;
    CheckHr(actions->Create(TASK_ACTION_EXEC, action.Receive()));
    ComPtr<IExecAction> exec;
    CheckHr(action->QueryInterface(IID_IExecAction, exec.ReceiveVoid()));
    CheckHr(exec->put_Path(_bstr_t(program.c_str()).GetBSTR()));
    CheckHr(exec->put_Arguments(_bstr_t(arguments.c_str()).GetBSTR()));
  }
}

// Both folders are created when missing. Any existing task is deleted first, so the registration
// always starts from a fresh, enabled definition.
void ScheduleTaskInt(const std::u16string& name, const std::u16string& program, const std::u16string& arguments) {
  ComPtr<ITaskFolder> root = ConnectToRoot();
  ComPtr<ITaskFolder> company = FindOrCreateSubfolder(*root.get(), kCompanyFolder);
  ComPtr<ITaskFolder> product = FindOrCreateSubfolder(*company.get(), kProductFolder);
  const _bstr_t taskName(name.c_str());
  // The HRESULT is ignored, so a missing task does not raise here.
  product->DeleteTask(taskName.GetBSTR(), 0);  // a missing task is the normal case

  ComPtr<ITaskDefinition> definition = NewDefinition();
  FillDefinition(*definition.get(), program, arguments);

  const BstrVariant noSecurity(u"");
  ComPtr<IRegisteredTask> task;
  CheckHr(product->RegisterTaskDefinition(taskName.GetBSTR(), definition.get(), TASK_CREATE_OR_UPDATE,
                                          EmptyVariant(), EmptyVariant(), TASK_LOGON_INTERACTIVE_TOKEN,
                                          noSecurity.get(), task.Receive()));
  if (task) {
    const std::u16string path = ReadPath(*task.get());
    // The task's path is logged only when the scheduler reports one.
    if (!path.empty()) PV_LOG_NAMED("_ScheduleTaskInt", Info, "Scheduled task " << path);
  }
}

// A missing company folder ends the call quietly. Deleting the task inside an existing product
// folder raises if the task is missing. After a successful delete, if the product folder still
// holds tasks, both folders are kept.
void RemoveTaskInt(const std::u16string& name) {
  ComPtr<ITaskFolder> root = ConnectToRoot();
  ComPtr<ITaskFolder> company = FindSubfolder(*root.get(), kCompanyFolder);
  if (!company) return;
  if (ComPtr<ITaskFolder> product = FindSubfolder(*company.get(), kProductFolder)) {
    CheckHr(product->DeleteTask(_bstr_t(name.c_str()).GetBSTR(), 0));
    if (CountTasks(*product.get()) > 0) return;
    // A product folder that still holds subfolders is kept; the company folder then also survives,
    // since that subfolder still counts in it.
    if (CountSubfolders(*product.get()) == 0) CheckHr(company->DeleteFolder(_bstr_t(kProductFolder).GetBSTR(), 0));
  }
  // Also reached when the product folder is missing; the company folder goes only when it holds no
  // tasks and no subfolders.
  if (CountTasks(*company.get()) == 0 && CountSubfolders(*company.get()) == 0) {
    CheckHr(root->DeleteFolder(_bstr_t(kCompanyFolder).GetBSTR(), 0));
  }
}

// Empty when either folder is missing. When both folders exist, a missing task makes GetTask fail,
// and CheckHr raises.
ComPtr<IRegisteredTask> FindTaskInt(const std::u16string& name) {
  ComPtr<ITaskFolder> root = ConnectToRoot();
  ComPtr<ITaskFolder> company = FindSubfolder(*root.get(), kCompanyFolder);
  if (!company) return {};
  ComPtr<ITaskFolder> product = FindSubfolder(*company.get(), kProductFolder);
  if (!product) return {};
  ComPtr<IRegisteredTask> task;
  CheckHr(product->GetTask(_bstr_t(name.c_str()).GetBSTR(), task.Receive()));
  return task;
}

// Only clears the enabled flag, never sets it; false means the folders are missing, while a
// missing task raises.
bool EnableTaskInt(const std::u16string& name) {
  ComPtr<IRegisteredTask> task = FindTaskInt(name);
  if (!task) return false;
  CheckHr(task->put_Enabled(VARIANT_FALSE));
  const std::u16string path = ReadPath(*task.get());
  if (!path.empty()) PV_LOG_NAMED("_EnableTaskInt", Info, "Disable" << " task " << path);
  return true;
}

bool StopTaskInt(const std::u16string& name) {
  ComPtr<IRegisteredTask> task = FindTaskInt(name);
  if (!task) return false;
  // Called even when no instance is running; whether that fails depends on the scheduler, and a
  // failure raises.
  CheckHr(task->Stop(0));
  const std::u16string path = ReadPath(*task.get());
  if (!path.empty()) PV_LOG_NAMED("_StopTaskInt", Info, "Stop task " << path);
  return true;
}

// Runs `work` in a single-threaded apartment; every failure is logged under `operation`
// and gives false. Only the apartment's own failure leaves.
template <typename Work>
bool Guarded(const char* operation, Work work) {
  // The apartment is created outside the try block, so its own failure leaves the function, while
  // every failure inside work is logged and returns false.
  const ScopedCoInitialize apartment(COINIT_APARTMENTTHREADED);
  try {
    return work();
  } catch (const _com_error& error) {
    // The operation name passed in is logged instead of the C++ function name; tests look for it,
    // such as "[AddTask]".
    PV_LOG_NAMED(operation, Error, ComErrorText(error));
  } catch (const std::exception& error) {
    PV_LOG_NAMED(operation, Error, error.what());
  } catch (...) {
    PV_LOG_NAMED(operation, Error, "Unknown Error!");
  }
  return false;
}

}  // namespace

namespace Detail {

// For example, 0 gives "1970-01-01T00:00:00Z". When gmtime_r fails, for instance because the year
// is out of range, or when strftime writes nothing, the fixed fallback text is returned.
std::u16string StartBoundaryText(long long seconds) {
  const std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm utc{};
  char buffer[100];
  std::size_t length = 0;
  if (gmtime_r(&moment, &utc) != nullptr) length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (length == 0) return u"2010-01-01T00:00:00Z";
  // strftime output is ASCII, so each char widens directly to a char16_t.
  return std::u16string(buffer, buffer + length);
}

}  // namespace Detail

bool AddTask() {
  return Guarded("AddTask", [] {
    // The program is the installer's file name inside the common files folder.
    const std::u16string program = ZundInstaller::JoinPath(ZundInstaller::GetCommonFilesDir(), GetInstallerFileName());
    ScheduleTaskInt(kTaskName, program, kArguments);
    return true;
  });
}

bool RemoveTask() {
  return Guarded("RemoveTask", [] {
    RemoveTaskInt(kTaskName);
    return true;
  });
}

bool EnableTask() {
  return Guarded("EnableTask", [] { return EnableTaskInt(kTaskName); });
}

bool StopTask() {
  return Guarded("StopTask", [] { return StopTaskInt(kTaskName); });
}

}  // namespace Scheduler
