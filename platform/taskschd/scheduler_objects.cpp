// The scheduler, its folders and registered tasks: thin objects over the task store that
// look everything up afresh on each call, as other processes may change the store.

#include "platform/taskschd/scheduler_objects.h"

#include <vector>

#include "platform/machine/profile.h"
#include "platform/machine/text.h"
#include "platform/ole32/com_object.h"
#include "platform/taskschd/com_support.h"
#include "platform/taskschd/definition_objects.h"
#include "platform/taskschd/task_data.h"
#include "platform/taskschd/task_store.h"

namespace pv::platform::taskschd {
namespace {

using com::ComObject;
using com::HandOut;

// Used by the count getters below. A null out gives E_POINTER and nothing is written.
template <typename T>
HRESULT Put(T value, T* out) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

// Name and path come from the fields alone. Every other getter and setter reads the stored task
// again through Load.
class RegisteredTask : public ComObject<IRegisteredTask> {
 public:
  RegisteredTask(FolderPath folder, std::u16string name) : folder_(std::move(folder)), name_(std::move(name)) {}

  HRESULT get_Name(BSTR* out) override { return ToBstr(name_, out); }
  HRESULT get_Path(BSTR* out) override {
    // The root folder is an empty path, so a task there reads "\name". Elsewhere the folder's text
    // comes first, then a backslash and the name.
    return ToBstr(folder_.empty() ? u"\\" + name_ : PathText(folder_) + u"\\" + name_, out);
  }
  HRESULT get_State(TASK_STATE* out) override {
    if (out == nullptr) return E_POINTER;
    return Guarded([&] {
      bool running = false;
      const TaskData task = Load(&running);
      *out = running ? TASK_STATE_RUNNING : task.enabled ? TASK_STATE_READY : TASK_STATE_DISABLED;
    });
  }
  HRESULT get_Enabled(VARIANT_BOOL* out) override {
    if (out == nullptr) return E_POINTER;
    return Guarded([&] { *out = Load(nullptr).enabled ? VARIANT_TRUE : VARIANT_FALSE; });
  }
  HRESULT put_Enabled(VARIANT_BOOL enabled) override {
    return Guarded([&] {
      bool running = false;
      // The running flag read here is written back unchanged, so toggling Enabled does not stop a
      // running task.
      TaskData task = Load(&running);
      task.enabled = enabled != VARIANT_FALSE;
      TaskStore().WriteTask(folder_, name_, ToJson(task, running));
    });
  }
  HRESULT get_Definition(ITaskDefinition** out) override {
    if (out == nullptr) return E_POINTER;
    // The data is loaded anew from the store, so edits through the definition change nothing
    // stored until it is registered again.
    return Guarded([&] { *out = NewDefinitionObject(Copy(Load(nullptr))); });
  }
  HRESULT Stop(LONG flags) override {
    if (flags != 0) return E_INVALIDARG;
    return Guarded([&] {
      bool running = false;
      const TaskData task = Load(&running);
      // Stopping only clears the stored running flag. A task that is not running is left as is,
      // and the call still succeeds.
      if (running) TaskStore().WriteTask(folder_, name_, ToJson(task, false));
    });
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IRegisteredTask; }

 private:
  TaskData Load(bool* running) const { return FromJson(TaskStore().ReadTask(folder_, name_), running); }

  FolderPath folder_;
  std::u16string name_;
};

// The item a collection's VARIANT index names: VT_I4 (or VT_I2) from 1, or a VT_BSTR name.
std::optional<std::u16string> ItemName(const std::vector<std::u16string>& names, const VARIANT& index) {
  // Numeric indexes are 1-based. For names {"a","b"}, 2 gives "b", while 0 or 3 give nullopt; no
  // other numeric variant type is accepted.
  if (index.vt == VT_I4 || index.vt == VT_I2) {
    const LONG position = index.vt == VT_I4 ? index.lVal : index.iVal;
    if (position < 1 || position > static_cast<LONG>(names.size())) return std::nullopt;
    return names[position - 1];
  }
  if (index.vt == VT_BSTR) {
    for (const auto& name : names) {
      // Names compare without regard to case, and the stored spelling is returned, so "TASK" finds
      // "Task" and yields "Task".
      if (EqualsIgnoreCase(name, FromBstr(index.bstrVal))) return name;
    }
  }
  return std::nullopt;
}

// The names are taken when the collection is made and are not read again, so Count and Item
// reflect the store as it was then.
class RegisteredTaskCollection : public ComObject<IRegisteredTaskCollection> {
 public:
  RegisteredTaskCollection(FolderPath folder, std::vector<std::u16string> names)
      : folder_(std::move(folder)), names_(std::move(names)) {}

  HRESULT get_Count(LONG* out) override { return Put(static_cast<LONG>(names_.size()), out); }
  HRESULT get_Item(VARIANT index, IRegisteredTask** out) override {
    const auto name = ItemName(names_, index);
    if (!name) return E_INVALIDARG;
    return HandOut(new RegisteredTask(folder_, *name), out);
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IRegisteredTaskCollection; }

 private:
  FolderPath folder_;
  std::vector<std::u16string> names_;
};

// Declared ahead because TaskFolderCollection creates folders before TaskFolder is defined.
ITaskFolder* NewFolder(FolderPath path);

class TaskFolderCollection : public ComObject<ITaskFolderCollection> {
 public:
  TaskFolderCollection(FolderPath parent, std::vector<std::u16string> names)
      : parent_(std::move(parent)), names_(std::move(names)) {}

  HRESULT get_Count(LONG* out) override { return Put(static_cast<LONG>(names_.size()), out); }
  HRESULT get_Item(VARIANT index, ITaskFolder** out) override {
    const auto name = ItemName(names_, index);
    if (!name) return E_INVALIDARG;
    FolderPath path = parent_;
    path.push_back(*name);
    // The child path is the parent's path plus the matched name; the store is not consulted here.
    return HandOut(NewFolder(std::move(path)), out);
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_ITaskFolderCollection; }

 private:
  FolderPath parent_;
  std::vector<std::u16string> names_;
};

class TaskFolder : public ComObject<ITaskFolder> {
 public:
  explicit TaskFolder(FolderPath path) : path_(std::move(path)) {}

  // The root folder (an empty path) is named "\"; every other folder is named by its last
  // component.
  HRESULT get_Name(BSTR* out) override { return ToBstr(path_.empty() ? u"\\" : path_.back(), out); }
  HRESULT get_Path(BSTR* out) override { return ToBstr(PathText(path_), out); }

  HRESULT GetFolder(BSTR path, ITaskFolder** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The path is split relative to this folder, and the store then resolves the result. Its
    // failures become HRESULTs through Guarded.
    return Guarded([&] { *out = NewFolder(TaskStore().Folder(SplitPath(path_, FromBstr(path)))); });
  }

  HRESULT GetFolders(LONG flags, ITaskFolderCollection** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (flags != 0) return E_INVALIDARG;
    return Guarded([&] {
      TaskStore store;
      const FolderPath folder = store.Folder(path_);
      *out = new TaskFolderCollection(folder, store.Subfolders(folder));
    });
  }

  HRESULT CreateFolder(BSTR name, VARIANT sddl, ITaskFolder** out) override {
    // Out is optional here: with a null out the folder is still created. Out is cleared first, so
    // a failure leaves it null.
    if (out != nullptr) *out = nullptr;
    // Only an empty security descriptor is accepted. Any SDDL gives E_NOTIMPL before the store is
    // touched.
    if (!IsEmptyArgument(sddl)) return E_NOTIMPL;
    return Guarded([&] {
      // A name that names nothing below this folder fails with ERROR_INVALID_NAME instead of the
      // default not-found code.
      const auto [parent, leaf] = Locate(FromBstr(name), HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
      FolderPath created = TaskStore().CreateFolder(parent, leaf);
      if (out != nullptr) *out = NewFolder(std::move(created));
    });
  }

  HRESULT DeleteFolder(BSTR name, LONG flags) override {
    if (flags != 0) return E_INVALIDARG;
    return Guarded([&] {
      auto [parent, leaf] = Locate(FromBstr(name), E_INVALIDARG);
      // The leaf is put back on the parent, so the store gets the full path of the folder to
      // delete.
      parent.push_back(leaf);
      TaskStore().DeleteFolder(parent);
    });
  }

  HRESULT GetTask(BSTR path, IRegisteredTask** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
      const auto [folder, name] = Locate(FromBstr(path));
      TaskStore store;
      const auto stored = store.FindTask(folder, name);
      if (!stored) Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
      *out = new RegisteredTask(store.Folder(folder), *stored);
    });
  }

  HRESULT GetTasks(LONG flags, IRegisteredTaskCollection** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if ((flags & ~TASK_ENUM_HIDDEN) != 0) return E_INVALIDARG;
    return Guarded([&] {
      TaskStore store;
      const FolderPath folder = store.Folder(path_);
      *out = new RegisteredTaskCollection(folder, store.Tasks(folder));
    });
  }

  HRESULT DeleteTask(BSTR name, LONG flags) override {
    if (flags != 0) return E_INVALIDARG;
    return Guarded([&] {
      const auto [folder, task] = Locate(FromBstr(name));
      TaskStore().DeleteTask(folder, task);
    });
  }

  HRESULT RegisterTaskDefinition(BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user, VARIANT password,
                                 TASK_LOGON_TYPE logon, VARIANT sddl, IRegisteredTask** out) override {
    if (out != nullptr) *out = nullptr;
    if (definition == nullptr) return E_POINTER;
    constexpr LONG kKnownFlags = TASK_VALIDATE_ONLY | TASK_CREATE | TASK_UPDATE | TASK_DISABLE;
    // No unknown bit may be set, and at least one of validate-only, create or update must be. For
    // example, TASK_DISABLE alone gives E_INVALIDARG.
    if ((flags & ~kKnownFlags) != 0 || (flags & (TASK_VALIDATE_ONLY | TASK_CREATE | TASK_UPDATE)) == 0) {
      return E_INVALIDARG;
    }
    if (logon < TASK_LOGON_NONE || logon > TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD) return E_INVALIDARG;
    // Other accounts, passwords and security descriptors are not modelled.
    if (!IsEmptyArgument(user) || !IsEmptyArgument(password) || !IsEmptyArgument(sddl)) return E_NOTIMPL;
    const auto data = DataOf(definition);
    // Definitions from other implementations have no TaskData here and are rejected.
    if (!data) return E_INVALIDARG;
    if (FromBstr(path).empty()) return E_INVALIDARG;

    return Guarded([&] {
      // The definition is validated before the path is resolved, so an invalid definition fails
      // even when the path is also bad.
      const HRESULT valid = Validate(*data);
      if (FAILED(valid)) Fail(valid);
      const auto [folder_wanted, name] = Locate(FromBstr(path));
      TaskStore store;
      const FolderPath folder = store.Folder(folder_wanted);
      const bool exists = store.FindTask(folder, name).has_value();
      // TASK_CREATE alone refuses to replace an existing task, and TASK_UPDATE alone refuses a
      // missing one. Both flags together create or replace.
      if (exists && (flags & TASK_UPDATE) == 0 && (flags & TASK_CREATE) != 0) {
        Fail(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
      }
      if (!exists && (flags & TASK_CREATE) == 0 && (flags & TASK_UPDATE) != 0) {
        Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
      }
      // Validate-only runs every check, including the existence checks above, but writes nothing
      // and leaves out null.
      if ((flags & TASK_VALIDATE_ONLY) != 0) return;

      // The record is a local value, so the logon and disable changes below leave the caller's
      // definition as it was.
      TaskData stored = *Copy(*data);
      stored.logon_type = logon;
      if ((flags & TASK_DISABLE) != 0) stored.enabled = false;
      // A newly registered task is written as not running.
      store.WriteTask(folder, name, ToJson(stored, false));
      // The name is looked up again so the returned task uses the store's spelling, falling back
      // to the requested name.
      if (out != nullptr) *out = new RegisteredTask(folder, store.FindTask(folder, name).value_or(name));
    });
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_ITaskFolder; }

 private:
  // The folder and the name a task path names, relative to this folder.
  // A path that names nothing below its start fails with `none`.
  std::pair<FolderPath, std::u16string> Locate(const std::u16string& path,
                                               HRESULT none = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) const {
    FolderPath full = SplitPath(path_, path);
    // A relative path must reach at least one component beyond this folder; an absolute one
    // (leading backslash) must reach at least one beyond the root. For example, from folder \A a
    // relative result needs two components, while an absolute one needs only one.
    if (full.size() <= (!path.empty() && path[0] == u'\\' ? 0 : path_.size())) Fail(none);
    // The last component is the task or folder name; the components before it are the folder
    // holding it.
    std::u16string name = full.back();
    full.pop_back();
    return {std::move(full), std::move(name)};
  }

  FolderPath path_;
};

ITaskFolder* NewFolder(FolderPath path) { return new TaskFolder(std::move(path)); }

class TaskService : public ComObject<ITaskService> {
 public:
  HRESULT Connect(VARIANT server, VARIANT user, VARIANT domain, VARIANT password) override {
    return Guarded([&] {
      // Constructing the store first makes Connect fail through Guarded before any argument is
      // looked at.
      TaskStore store;  // fails on a machine root without a task store
      if (!IsEmptyArgument(server)) {
        // Only the local computer name counts as a server, compared without regard to case. Any
        // other name or variant type gives RPC_S_SERVER_UNAVAILABLE.
        const bool local =
            server.vt == VT_BSTR && EqualsIgnoreCase(FromBstr(server.bstrVal), ToUtf16(LoadProfile().computer_name));
        if (!local) Fail(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
      }
      // Other users' credentials are not modelled.
      if (!IsEmptyArgument(user) || !IsEmptyArgument(domain) || !IsEmptyArgument(password)) Fail(E_NOTIMPL);
      // Set only after every check has passed, so a failed Connect leaves the earlier connection
      // state as it was.
      connected_ = true;
    });
  }

  HRESULT GetFolder(BSTR path, ITaskFolder** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // GetFolder and NewTask refuse to work until Connect has succeeded once.
    if (!connected_) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
    // The path is split from the root, not from any folder.
    return Guarded([&] { *out = NewFolder(TaskStore().Folder(SplitPath({}, FromBstr(path)))); });
  }

  HRESULT NewTask(DWORD flags, ITaskDefinition** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (flags != 0) return E_INVALIDARG;
    if (!connected_) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
    // A new task starts from a default TaskData, which only the definition holds until the task is
    // registered.
    return Guarded([&] { *out = NewDefinitionObject(std::make_shared<TaskData>()); });
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_ITaskService; }

 private:
  bool connected_ = false;
};

}  // namespace

ITaskService* NewTaskService() { return new TaskService; }

}  // namespace pv::platform::taskschd
