#pragma once

// taskschd: the Task Scheduler 2.0 objects, in process, over the machine root's task store
// (<root>/tasks: a folder per task folder, a JSON file per task). Folder and task names are
// found case-insensitively and keep the case they were created in. Tasks are kept, never
// run: a task is "running" only when its stored file says so.
//
// Failures are HRESULTs: a missing folder or task HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
// a name that exists HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), a folder that still holds
// tasks or folders HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY), calls before Connect
// HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED), an unprovisioned machine root
// SCHED_E_SERVICE_NOT_RUNNING.

#include "platform/include/oleauto.h"

enum TASK_LOGON_TYPE {
  TASK_LOGON_NONE = 0,
  TASK_LOGON_PASSWORD = 1,
  TASK_LOGON_S4U = 2,
  TASK_LOGON_INTERACTIVE_TOKEN = 3,
  TASK_LOGON_GROUP = 4,
  TASK_LOGON_SERVICE_ACCOUNT = 5,
  TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD = 6,
};

enum TASK_RUNLEVEL_TYPE { TASK_RUNLEVEL_LUA = 0, TASK_RUNLEVEL_HIGHEST = 1 };

enum TASK_TRIGGER_TYPE2 {
  TASK_TRIGGER_EVENT = 0,
  TASK_TRIGGER_TIME = 1,
  TASK_TRIGGER_DAILY = 2,
  TASK_TRIGGER_WEEKLY = 3,
  TASK_TRIGGER_MONTHLY = 4,
  TASK_TRIGGER_MONTHLYDOW = 5,
  TASK_TRIGGER_IDLE = 6,
  TASK_TRIGGER_REGISTRATION = 7,
  TASK_TRIGGER_BOOT = 8,
  TASK_TRIGGER_LOGON = 9,
  TASK_TRIGGER_SESSION_STATE_CHANGE = 11,
};

enum TASK_ACTION_TYPE {
  TASK_ACTION_EXEC = 0,
  TASK_ACTION_COM_HANDLER = 5,
  TASK_ACTION_SEND_EMAIL = 6,
  TASK_ACTION_SHOW_MESSAGE = 7,
};

enum TASK_STATE {
  TASK_STATE_UNKNOWN = 0,
  TASK_STATE_DISABLED = 1,
  TASK_STATE_QUEUED = 2,
  TASK_STATE_READY = 3,
  TASK_STATE_RUNNING = 4,
};

// RegisterTaskDefinition flags.
inline constexpr LONG TASK_VALIDATE_ONLY = 0x1;
inline constexpr LONG TASK_CREATE = 0x2;
inline constexpr LONG TASK_UPDATE = 0x4;
inline constexpr LONG TASK_CREATE_OR_UPDATE = 0x6;
inline constexpr LONG TASK_DISABLE = 0x8;
// GetTasks flags.
inline constexpr LONG TASK_ENUM_HIDDEN = 0x1;

struct ITaskFolder;
struct ITaskDefinition;
struct IRegisteredTask;

struct IRegistrationInfo : IUnknown {
  virtual HRESULT get_Author(BSTR* author) = 0;
  virtual HRESULT put_Author(BSTR author) = 0;
  virtual HRESULT get_Description(BSTR* description) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  virtual HRESULT get_Version(BSTR* version) = 0;
  virtual HRESULT put_Version(BSTR version) = 0;
};

struct IPrincipal : IUnknown {
  virtual HRESULT get_UserId(BSTR* user) = 0;
  virtual HRESULT get_GroupId(BSTR* group) = 0;
  virtual HRESULT put_GroupId(BSTR group) = 0;
  virtual HRESULT get_LogonType(TASK_LOGON_TYPE* logon) = 0;
  virtual HRESULT put_LogonType(TASK_LOGON_TYPE logon) = 0;
  virtual HRESULT get_RunLevel(TASK_RUNLEVEL_TYPE* level) = 0;
  virtual HRESULT put_RunLevel(TASK_RUNLEVEL_TYPE level) = 0;
};

struct ITaskSettings : IUnknown {
  virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
  virtual HRESULT get_StartWhenAvailable(VARIANT_BOOL* start) = 0;
  virtual HRESULT put_StartWhenAvailable(VARIANT_BOOL start) = 0;
  virtual HRESULT get_RunOnlyIfNetworkAvailable(VARIANT_BOOL* run) = 0;
  virtual HRESULT put_RunOnlyIfNetworkAvailable(VARIANT_BOOL run) = 0;
};

// Durations are ISO 8601 texts ("P95D", "PT4H"); empty means none.
struct IRepetitionPattern : IUnknown {
  virtual HRESULT get_Interval(BSTR* interval) = 0;
  virtual HRESULT put_Interval(BSTR interval) = 0;
  virtual HRESULT get_Duration(BSTR* duration) = 0;
  virtual HRESULT put_Duration(BSTR duration) = 0;
};

struct ITrigger : IUnknown {
  virtual HRESULT get_Type(TASK_TRIGGER_TYPE2* type) = 0;
  virtual HRESULT get_Repetition(IRepetitionPattern** repetition) = 0;
  // "YYYY-MM-DDTHH:MM:SS", optionally followed by "Z" or an offset "+HH:MM".
  virtual HRESULT get_StartBoundary(BSTR* start) = 0;
  virtual HRESULT put_StartBoundary(BSTR start) = 0;
};

struct IDailyTrigger : ITrigger {
  virtual HRESULT get_DaysInterval(SHORT* days) = 0;
  virtual HRESULT put_DaysInterval(SHORT days) = 0;  // 1 to 365
};

// Collections count from 1.
struct ITriggerCollection : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(LONG index, ITrigger** trigger) = 0;
  // Only daily triggers are built (E_NOTIMPL for the other kinds).
  virtual HRESULT Create(TASK_TRIGGER_TYPE2 type, ITrigger** trigger) = 0;
};

struct IAction : IUnknown {
  virtual HRESULT get_Type(TASK_ACTION_TYPE* type) = 0;
};

struct IExecAction : IAction {
  virtual HRESULT get_Path(BSTR* path) = 0;
  virtual HRESULT put_Path(BSTR path) = 0;
  virtual HRESULT get_Arguments(BSTR* arguments) = 0;
  virtual HRESULT put_Arguments(BSTR arguments) = 0;
};

struct IActionCollection : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(LONG index, IAction** action) = 0;
  // Only programs to start (TASK_ACTION_EXEC) are built (E_NOTIMPL for the other kinds).
  virtual HRESULT Create(TASK_ACTION_TYPE type, IAction** action) = 0;
};

struct ITaskDefinition : IUnknown {
  virtual HRESULT get_RegistrationInfo(IRegistrationInfo** info) = 0;
  virtual HRESULT get_Principal(IPrincipal** principal) = 0;
  virtual HRESULT get_Settings(ITaskSettings** settings) = 0;
  virtual HRESULT get_Triggers(ITriggerCollection** triggers) = 0;
  virtual HRESULT get_Actions(IActionCollection** actions) = 0;
};

struct IRegisteredTask : IUnknown {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Path(BSTR* path) = 0;  // "\Folder\Sub\Task"
  virtual HRESULT get_State(TASK_STATE* state) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
  // A copy of the stored definition; changing it changes nothing until it is registered.
  virtual HRESULT get_Definition(ITaskDefinition** definition) = 0;
  // Ends the task's running instance (none running: nothing to do).
  virtual HRESULT Stop(LONG flags) = 0;
};

struct IRegisteredTaskCollection : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, IRegisteredTask** task) = 0;  // VT_I4 from 1, or VT_BSTR name
};

struct ITaskFolderCollection : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, ITaskFolder** folder) = 0;  // VT_I4 from 1, or VT_BSTR name
};

struct ITaskFolder : IUnknown {
  virtual HRESULT get_Name(BSTR* name) = 0;  // the root folder's name is "\"
  virtual HRESULT get_Path(BSTR* path) = 0;
  // Paths are relative to this folder, or absolute with a leading "\".
  virtual HRESULT GetFolder(BSTR path, ITaskFolder** folder) = 0;
  virtual HRESULT GetFolders(LONG flags, ITaskFolderCollection** folders) = 0;
  // Folder security is not modelled: the descriptor must be empty (VT_EMPTY, VT_NULL or an
  // empty VT_BSTR), otherwise E_NOTIMPL.
  virtual HRESULT CreateFolder(BSTR name, VARIANT sddl, ITaskFolder** folder) = 0;
  virtual HRESULT DeleteFolder(BSTR name, LONG flags) = 0;
  virtual HRESULT GetTask(BSTR path, IRegisteredTask** task) = 0;
  virtual HRESULT GetTasks(LONG flags, IRegisteredTaskCollection** tasks) = 0;
  virtual HRESULT DeleteTask(BSTR name, LONG flags) = 0;
  // Registers under `path` in this folder for the current user: other accounts, passwords
  // and security descriptors are not modelled, so `user`, `password` and `sddl` must be
  // empty (E_NOTIMPL otherwise). `logon` becomes the principal's logon type.
  virtual HRESULT RegisterTaskDefinition(BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user,
                                         VARIANT password, TASK_LOGON_TYPE logon, VARIANT sddl,
                                         IRegisteredTask** task) = 0;
};

struct ITaskService : IUnknown {
  // The local computer as the current user: every argument empty (or the computer's own
  // name for the server).
  virtual HRESULT Connect(VARIANT server, VARIANT user, VARIANT domain, VARIANT password) = 0;
  virtual HRESULT GetFolder(BSTR path, ITaskFolder** folder) = 0;
  // A new definition with the scheduler's defaults (enabled, no triggers, no actions).
  virtual HRESULT NewTask(DWORD flags, ITaskDefinition** definition) = 0;
};

extern const CLSID CLSID_TaskScheduler;
extern const IID IID_ITaskService;
extern const IID IID_ITaskFolder;
extern const IID IID_ITaskFolderCollection;
extern const IID IID_ITaskDefinition;
extern const IID IID_IRegistrationInfo;
extern const IID IID_IPrincipal;
extern const IID IID_ITaskSettings;
extern const IID IID_ITriggerCollection;
extern const IID IID_ITrigger;
extern const IID IID_IDailyTrigger;
extern const IID IID_IRepetitionPattern;
extern const IID IID_IActionCollection;
extern const IID IID_IAction;
extern const IID IID_IExecAction;
extern const IID IID_IRegisteredTask;
extern const IID IID_IRegisteredTaskCollection;
