// Folder and task lookups, and the HRESULTs of what is missing or in the way.

#include <sys/wait.h>
#include <unistd.h>

#include "platform/taskschd/tests/scheduler_fixture.h"

namespace pv::testing {
namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

class TaskFolders : public SchedulerTest {};

// Builds \Company\Product holding one task, then gathers each failing call's result into a
// labelled table so every case is reported by name.
TEST_F(TaskFolders, MissingAndOccupiedNames) {
  Ptr<ITaskFolder> root = Folder(u"\\");
  Ptr<ITaskFolder> company = CreateFolder(root.get(), u"Company");
  Ptr<ITaskFolder> product = CreateFolder(company.get(), u"Product");
  ASSERT_EQ(Register(product.get(), u"Job"), S_OK);

  Ptr<ITaskFolder> folder;
  Ptr<IRegisteredTask> task;
  struct {
    const char* what;
    HRESULT result;
    HRESULT expected;
  } const cases[] = {
      {"folder missing", root->GetFolder(Bstr(u"Nobody"), &folder), kNotFound},
      {"nested folder missing", root->GetFolder(Bstr(u"Company\\Nobody"), &folder), kNotFound},
      {"task missing", product->GetTask(Bstr(u"Other"), &task), kNotFound},
      {"task in missing folder", root->GetTask(Bstr(u"\\Nobody\\Job"), &task), kNotFound},
      {"delete missing task", product->DeleteTask(Bstr(u"Other"), 0), kNotFound},
      {"delete missing folder", company->DeleteFolder(Bstr(u"Other"), 0), kNotFound},
      {"delete folder with a task", company->DeleteFolder(Bstr(u"Product"), 0),
       HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY)},
      {"delete folder with a folder", root->DeleteFolder(Bstr(u"Company"), 0), HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY)},
      {"create existing folder", company->CreateFolder(Bstr(u"PRODUCT"), Empty(), &folder),
       HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)},
      {"create with invalid name", root->CreateFolder(Bstr(u"a:b"), Empty(), &folder),
       HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},
      {"create with empty name", root->CreateFolder(Bstr(u""), Empty(), &folder),
       HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},
      {"folder flags", root->DeleteFolder(Bstr(u"Company"), 1), E_INVALIDARG},
  };
  // All calls ran in order while the table was built, before any check; the next two checks
  // require that no failing call left an object in `folder` or `task`.
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_FALSE(folder);
  EXPECT_FALSE(task);

  // Paths: absolute from anywhere, relative from the folder, any case.
  ASSERT_EQ(company->GetTask(Bstr(u"product\\JOB"), &task), S_OK);
  // `path` is reused as an out parameter; Take frees each result before the next call writes to it
  // again.
  BSTR path = nullptr;
  task->get_Path(&path);
  EXPECT_EQ(Take(path), u"\\Company\\Product\\Job");
  ASSERT_EQ(product->GetFolder(Bstr(u"\\company"), &folder), S_OK);
  folder->get_Name(&path);
  EXPECT_EQ(Take(path), u"Company");
  // The root's name is a single backslash.
  root->get_Name(&path);
  EXPECT_EQ(Take(path), u"\\");
}

// Folders and tasks are created in mixed case, so name order differs from both creation order and
// plain character order.
TEST_F(TaskFolders, CollectionsListInNameOrderAndCountFromOne) {
  Ptr<ITaskFolder> root = Folder(u"\\");
  for (const char16_t* name : {u"beta", u"Alpha", u"gamma"}) CreateFolder(root.get(), name);
  ASSERT_EQ(Register(root.get(), u"b task"), S_OK);
  ASSERT_EQ(Register(root.get(), u"A task"), S_OK);

  Ptr<ITaskFolderCollection> folders;
  ASSERT_EQ(root->GetFolders(0, &folders), S_OK);
  LONG count = 0;
  folders->get_Count(&count);
  ASSERT_EQ(count, 3);
  std::u16string names;
  // Items are indexed from 1 to count; 0 and count+1 are rejected below.
  for (LONG i = 1; i <= count; ++i) {
    Ptr<ITaskFolder> folder;
    ASSERT_EQ(folders->get_Item(Index(i), &folder), S_OK);
    BSTR name = nullptr;
    folder->get_Name(&name);
    names += Take(name) + u";";
  }
  EXPECT_EQ(names, u"Alpha;beta;gamma;");
  Ptr<ITaskFolder> outside;
  EXPECT_EQ(folders->get_Item(Index(0), &outside), E_INVALIDARG);
  EXPECT_EQ(folders->get_Item(Index(4), &outside), E_INVALIDARG);
  // &folders releases the earlier collection before the call, and a nonzero flags argument is
  // rejected.
  EXPECT_EQ(root->GetFolders(1, &folders), E_INVALIDARG);

  Ptr<IRegisteredTaskCollection> tasks;
  ASSERT_EQ(root->GetTasks(0, &tasks), S_OK);
  tasks->get_Count(&count);
  ASSERT_EQ(count, 2);
  Ptr<IRegisteredTask> first;
  ASSERT_EQ(tasks->get_Item(Index(1), &first), S_OK);
  BSTR name = nullptr;
  first->get_Name(&name);
  // "A task" comes first even though it was registered second.
  EXPECT_EQ(Take(name), u"A task");
}

// A forked child creates a folder and a task through its own COM objects. The parent then finds
// them using a different case, which shows the state lives in the shared store files.
TEST_F(TaskFolders, AnotherProcessSeesTheSameStore) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips the child's test teardown and exit handlers; only the exit code carries the result
  // back to the parent.
  if (child == 0) {
    Ptr<ITaskFolder> folder = CreateFolder(Folder(u"\\").get(), u"Shared");
    ::_exit(folder && Register(folder.get(), u"From another process") == S_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Ptr<IRegisteredTask> task;
  EXPECT_EQ(Folder(u"\\shared")->GetTask(Bstr(u"From another process"), &task), S_OK);
}

// A service that is created but not connected refuses folder and task calls. Connect accepts only
// the machine's own name, and removing the store afterwards makes later calls report that the
// service is not running.
TEST_F(TaskFolders, TheSchedulerMustBeConnectedAndProvisioned) {
  Ptr<ITaskService> service;
  ASSERT_EQ(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                             reinterpret_cast<void**>(&service)),
            S_OK);
  Ptr<ITaskFolder> folder;
  Ptr<ITaskDefinition> definition;
  EXPECT_EQ(service->GetFolder(Bstr(u"\\"), &folder), HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED));
  EXPECT_EQ(service->NewTask(0, &definition), HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED));

  VARIANT server = Empty();
  server.vt = VT_BSTR;
  server.bstrVal = SysAllocString(u"OTHER-PC");
  // A server name other than the machine's own is reported as unreachable.
  EXPECT_EQ(service->Connect(server, Empty(), Empty(), Empty()), HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
  VariantClear(&server);
  server.vt = VT_BSTR;
  server.bstrVal = SysAllocString(u"parvantel-pc");  // the machine's own name
  EXPECT_EQ(service->Connect(server, Empty(), Empty(), Empty()), S_OK);
  VariantClear(&server);

  // Removing the store after a successful connect shows that GetFolder checks for the store again,
  // not only at Connect.
  std::filesystem::remove_all(MachineRoot() / "tasks");
  EXPECT_EQ(service->GetFolder(Bstr(u"\\"), &folder), SCHED_E_SERVICE_NOT_RUNNING);
  EXPECT_EQ(service->Connect(Empty(), Empty(), Empty(), Empty()), SCHED_E_SERVICE_NOT_RUNNING);
}

}  // namespace
}  // namespace pv::testing
