/*
 * Test helpers for driving the scheduler through its COM interfaces. Ptr and Bstr release their
 * interface or string when they go out of scope, while Take and the VARIANT builders shape results
 * and arguments. SchedulerTest provisions a fresh machine root with a task store and enters COM
 * for each test. It also offers shortcuts that connect, open or create folders, and register a
 * minimal task.
 */
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/include/taskschd.h"
#include "platform/machine/provision.h"
#include "platform/machine/text.h"
#include "platform/taskschd/provision.h"
#include "tests/support/machine_root.h"

namespace pv::testing {

// Owns one interface reference.
template <typename T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(const Ptr&) = delete;
  Ptr& operator=(const Ptr&) = delete;
  // Moving leaves the source empty. Move assignment swaps, so the moved-from Ptr takes over the
  // old reference and releases it in its destructor.
  Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ptr& operator=(Ptr&& other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ptr() {
    if (p_ != nullptr) p_->Release();
  }
  // For an out parameter: lets go of what it held, as the call overwrites it.
  T** operator&() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
    return &p_;
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // QueryInterface writes through operator& into `other`; a failure is recorded by EXPECT and does
  // not stop the test.
  template <typename U>
  Ptr<U> As(REFIID iid) const {
    Ptr<U> other;
    EXPECT_EQ(p_->QueryInterface(iid, reinterpret_cast<void**>(&other)), S_OK);
    return other;
  }

 private:
  T* p_ = nullptr;
};

// An owned BSTR argument.
class Bstr {
 public:
  // Owns the string SysAllocString returns and converts to BSTR implicitly, so a temporary can be
  // passed straight to an interface call and lives until the end of that statement.
  explicit Bstr(const char16_t* text) : text_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

// The text of a BSTR out parameter, freed.
inline std::u16string Take(BSTR text) {
  // A null BSTR reads as empty; the length comes from SysStringLen, so embedded nulls are kept.
  std::u16string result = text == nullptr ? u"" : std::u16string(text, SysStringLen(text));
  SysFreeString(text);
  return result;
}

inline VARIANT Empty() {
  VARIANT value;
  VariantInit(&value);
  return value;
}

// Collections take a VT_I4 index, which the tests use to check that items count from 1.
inline VARIANT Index(LONG index) {
  VARIANT value = Empty();
  value.vt = VT_I4;
  value.lVal = index;
  return value;
}

// A fresh machine with a task store, COM entered on the test's thread.
class SchedulerTest : public MachineRootTest {
 protected:
  // The store folders are provisioned before COM is entered, and ASSERT ends the test if COM
  // cannot start on this thread.
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    pv::platform::ProvisionTaskScheduler(MachineRoot());
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  // Each call creates and connects a new service; when callers chain off the returned temporary,
  // it is released at the end of their statement.
  Ptr<ITaskService> Connect() {
    Ptr<ITaskService> service;
    EXPECT_EQ(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                               reinterpret_cast<void**>(&service)),
              S_OK);
    // Empty VARIANTs stand for the server, user, domain and password arguments.
    EXPECT_EQ(service->Connect(Empty(), Empty(), Empty(), Empty()), S_OK);
    return service;
  }

  Ptr<ITaskFolder> Folder(const char16_t* path) {
    Ptr<ITaskFolder> folder;
    EXPECT_EQ(Connect()->GetFolder(Bstr(path), &folder), S_OK);
    return folder;
  }

  Ptr<ITaskFolder> CreateFolder(ITaskFolder* parent, const char16_t* name) {
    Ptr<ITaskFolder> folder;
    EXPECT_EQ(parent->CreateFolder(Bstr(name), Empty(), &folder), S_OK);
    return folder;
  }

  // Registers a task that starts `program` once a day.
  HRESULT Register(ITaskFolder* folder, const char16_t* name, const char16_t* program = u"C:\\Tools\\run.exe",
                   LONG flags = TASK_CREATE_OR_UPDATE) {
    Ptr<ITaskDefinition> definition;
    EXPECT_EQ(Connect()->NewTask(0, &definition), S_OK);
    Ptr<IActionCollection> actions;
    EXPECT_EQ(definition->get_Actions(&actions), S_OK);
    Ptr<IAction> action;
    EXPECT_EQ(actions->Create(TASK_ACTION_EXEC, &action), S_OK);
    EXPECT_EQ(action.As<IExecAction>(IID_IExecAction)->put_Path(Bstr(program)), S_OK);
    Ptr<IRegisteredTask> task;
    // Only the action's path is set and the definition has no triggers. The registered task is
    // released on return, so only the HRESULT reaches the caller.
    return folder->RegisterTaskDefinition(Bstr(name), definition.get(), flags, Empty(), Empty(),
                                          TASK_LOGON_INTERACTIVE_TOKEN, Empty(), &task);
  }

  // A path inside the on-disk store, for checking the files directly.
  std::filesystem::path StoreFile(const std::string& relative) const { return MachineRoot() / "tasks" / relative; }
};

}  // namespace pv::testing
