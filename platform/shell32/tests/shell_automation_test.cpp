// The desktop shell's automation objects, walked as a program walks them to start
// another program unelevated.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/include/shell32.h"
#include "platform/include/shell_automation.h"
#include "platform/machine/profile.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "platform/shell32/desktop_shell.h"
#include "platform/shell32/shell_records.h"

namespace pv::testing {
namespace {

// Owns one COM reference: the destructor releases whatever p holds, so Refs declared in a test
// body are released when the body ends, before TearDown uninitializes COM.
template <typename Interface>
struct Ref {
  Interface* p = nullptr;
  ~Ref() {
    if (p != nullptr) p->Release();
  }
  Interface* operator->() const { return p; }
  // Hands the slot to a call that writes a new reference, such as QueryInterface or
  // CoCreateInstance; the Ref then owns that reference and releases it once.
  void** Out() { return reinterpret_cast<void**>(&p); }
};

// Owns a VARIANT: VariantInit leaves it empty, and VariantClear at destruction frees the BSTR that
// the text constructor allocated.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  explicit Variant(LONG value) : Variant() {
    v.vt = VT_I4;
    v.lVal = value;
  }
  explicit Variant(const char16_t* text) : Variant() {
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
  }
  ~Variant() { VariantClear(&v); }
};

class ShellAutomationTest : public ProvisionedMachineTest {
 protected:
  // COM is initialized after the base setup so the provisioned machine exists before any shell
  // object is created; TearDown balances it with one CoUninitialize.
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  // FindWindowSW for the desktop, as the unelevated start asks.
  HRESULT FindDesktop(IDispatch** dispatch) {
    Ref<IShellWindows> windows;
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void; a failed creation returns E_FAIL instead.
    EXPECT_EQ(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows, windows.Out()), S_OK);
    if (windows.p == nullptr) return E_FAIL;
    // The desktop is looked up by its special-folder number as a VT_I4; root stays an empty
    // VARIANT, and the handle returned in window is not checked.
    Variant location(LONG{CSIDL_DESKTOP});
    Variant root;
    LONG window = -1;
    return windows->FindWindowSW(&location.v, &root.v, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, dispatch);
  }

  // The whole walk from the windows collection to the shell application.
  void Application(Ref<IShellDispatch2>& application) {
    // Every step is a fatal assertion, which ends only this helper; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that the test stops too.
    Ref<IDispatch> desktop;
    ASSERT_EQ(FindDesktop(&desktop.p), S_OK);
    ASSERT_NE(desktop.p, nullptr);
    Ref<IServiceProvider> provider;
    ASSERT_EQ(desktop->QueryInterface(IID_IServiceProvider, provider.Out()), S_OK);
    Ref<IShellBrowser> browser;
    // The top-level-browser service id is the one that yields the browser here; asking with
    // IID_IShellBrowser as the service is refused, as ObjectsAnswerOnlyTheirInterfaces shows.
    ASSERT_EQ(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Out()), S_OK);
    Ref<IShellView> active;
    ASSERT_EQ(browser->QueryActiveShellView(&active.p), S_OK);
    Ref<IShellView> view;
    // QueryInterface for the interface already held must succeed, and it yields a second counted
    // reference that view releases on its own.
    ASSERT_EQ(active->QueryInterface(IID_IShellView, view.Out()), S_OK);
    Ref<IDispatch> background;
    // The view's background object leads to the folder-view automation interface; its
    // get_Application result is then asked for IShellDispatch2, which is written into the caller's
    // Ref.
    ASSERT_EQ(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Out()), S_OK);
    Ref<IShellFolderViewDual> folder;
    ASSERT_EQ(background->QueryInterface(IID_IShellFolderViewDual, folder.Out()), S_OK);
    Ref<IDispatch> dispatch;
    ASSERT_EQ(folder->get_Application(&dispatch.p), S_OK);
    ASSERT_EQ(dispatch->QueryInterface(IID_IShellDispatch2, application.Out()), S_OK);
  }

  // Puts the test child at C:\Program Files\<folder>\app.exe.
  std::u16string InstallChild(const std::string& folder) {
    // The file is written under the machine root's c folder and returned as the matching C: path
    // that the machine sees.
    const auto target = MachineRoot() / "c/Program Files" / folder / "app.exe";
    std::filesystem::create_directories(target.parent_path());
    // copy_file throws if app.exe already exists, so each folder can be installed only once per
    // machine.
    std::filesystem::copy_file(PV_SHELL32_TEST_CHILD, target);
    // Each char is widened on its own, so folder names must be ASCII for the returned path to
    // match the one on disk.
    return u"C:\\Program Files\\" + std::u16string(folder.begin(), folder.end()) + u"\\app.exe";
  }

  // Passes empty strings for the directory and the operation, and SW_SHOWNORMAL as a VT_I4; the
  // file name is a separate BSTR, freed after the call whatever its result.
  HRESULT Execute(IShellDispatch2* application, const char16_t* file, const char16_t* arguments) {
    BSTR name = SysAllocString(file);
    Variant args(arguments), directory(u""), operation(u""), show(LONG{SW_SHOWNORMAL});
    const HRESULT hr = application->ShellExecute(name, args.v, directory.v, operation.v, show.v);
    SysFreeString(name);
    return hr;
  }

  // Polls up to 1000 times at 10 ms, about ten seconds, for the report the started child writes as
  // desktop-child-<pid>.txt; if it never appears, the stream fails and an empty string comes back,
  // so the comparison fails instead of hanging.
  std::string ChildReport(DWORD pid) {
    const auto file = MachineRoot() / ("desktop-child-" + std::to_string(pid) + ".txt");
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ShellAutomationTest, TheDesktopShellStartsAProgramUnelevatedAndRecordsIt) {
  // The installed path contains a space, so the child's own command line, checked at the end,
  // shows it quoted.
  const auto program = InstallChild("Parvantel Test");
  Ref<IShellDispatch2> application;
  ASSERT_NO_FATAL_FAILURE(Application(application));
  ASSERT_EQ(Execute(application.p, program.c_str(), u"/from-shell \"two words\""), S_OK);

  // Exactly one record shows the request reached the shell's recorder once; the empty operation
  // string is kept as an empty verb, not as an absent one.
  const auto records = platform::ReadShellExecuteRecords(MachineRoot());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].file, program);
  EXPECT_EQ(records[0].parameters, u"/from-shell \"two words\"");
  EXPECT_EQ(records[0].verb, u"");
  EXPECT_EQ(records[0].show, SW_SHOWNORMAL);
  // The process id ties the record to the child's report file.
  ASSERT_TRUE(records[0].process_id.has_value());
  // The caller runs elevated (the profile's default); the started program does not, and
  // may not make machine-wide changes (ERROR_ACCESS_DENIED).
  EXPECT_EQ(ChildReport(*records[0].process_id),
            "\"C:\\Program Files\\Parvantel Test\\app.exe\" /from-shell \"two words\"\nnot elevated\n5");
}

TEST_F(ShellAutomationTest, WithoutADesktopShellNoDesktopWindowIsFound) {
  platform::StopDesktopShell(MachineRoot());
  // A nonzero sentinel shows that FindWindowSW writes nullptr when it finds nothing, rather than
  // leaving the out pointer alone.
  IDispatch* desktop = reinterpret_cast<IDispatch*>(0x1);
  EXPECT_EQ(FindDesktop(&desktop), S_FALSE);
  EXPECT_EQ(desktop, nullptr);

  // Provisioning again keeps the machine as the test left it.
  Reprovision(platform::LoadProfile(MachineRoot()));
  // Reprovisioning does not restart the stopped shell; only an explicit StartDesktopShell brings
  // the desktop window back.
  EXPECT_FALSE(platform::RunningDesktopShell(MachineRoot()).has_value());
  platform::StartDesktopShell(MachineRoot(), {"User", 1});
  Ref<IDispatch> found;
  EXPECT_EQ(FindDesktop(&found.p), S_OK);
  EXPECT_NE(found.p, nullptr);
}

TEST_F(ShellAutomationTest, ObjectsAnswerOnlyTheirInterfaces) {
  Ref<IShellWindows> windows;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows, windows.Out()), S_OK);
  Ref<IUnknown> unknown;
  // A refused QueryInterface must clear the out pointer as well as return E_NOINTERFACE.
  EXPECT_EQ(windows->QueryInterface(IID_IShellDispatch2, unknown.Out()), E_NOINTERFACE);
  EXPECT_EQ(unknown.p, nullptr);

  // Other places and classes are not windows of this shell; a location must be a number or a path.
  Variant other(LONG{0x0005}), path(u"C:\\Users"), wrong_type;
  wrong_type.v.vt = VT_BOOL;
  Variant root;
  LONG window = 0;
  Ref<IDispatch> dispatch;
  // A number other than the desktop's and a path string are both accepted as input but match no
  // window, so each gives S_FALSE; only the VT_BOOL location is rejected as an argument.
  EXPECT_EQ(windows->FindWindowSW(&other.v, &root.v, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch.p), S_FALSE);
  EXPECT_EQ(windows->FindWindowSW(&path.v, &root.v, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch.p), S_FALSE);
  EXPECT_EQ(windows->FindWindowSW(&wrong_type.v, &root.v, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch.p),
            E_INVALIDARG);

  Ref<IDispatch> desktop;
  ASSERT_EQ(FindDesktop(&desktop.p), S_OK);
  Ref<IServiceProvider> provider;
  ASSERT_EQ(desktop->QueryInterface(IID_IServiceProvider, provider.Out()), S_OK);
  Ref<IShellBrowser> browser;
  // The service id, not the requested interface, selects the browser, so IID_IShellBrowser passed
  // as the service is refused.
  EXPECT_EQ(provider->QueryService(IID_IShellBrowser, IID_IShellBrowser, browser.Out()), E_NOINTERFACE);
  // One identity: IUnknown from any interface is the same pointer.
  Ref<IUnknown> a, b;
  ASSERT_EQ(desktop->QueryInterface(IID_IUnknown, a.Out()), S_OK);
  ASSERT_EQ(provider->QueryInterface(IID_IUnknown, b.Out()), S_OK);
  EXPECT_EQ(a.p, b.p);
}

TEST_F(ShellAutomationTest, RefusedRequestsStartAndRecordNothing) {
  // The program is installed so that the last refusal can come only from the stopped shell, not
  // from a missing file.
  const auto program = InstallChild("Parvantel Test");
  Ref<IShellDispatch2> application;
  ASSERT_NO_FATAL_FAILURE(Application(application));

  EXPECT_EQ(Execute(application.p, u"C:\\Program Files\\Missing\\app.exe", u""),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // A UNC path is refused with path not found rather than file not found.
  EXPECT_EQ(Execute(application.p, u"\\\\server\\share\\app.exe", u""), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  {
    BSTR name = SysAllocString(program.c_str());
    Variant args(u""), directory(u""), verb(u"runas"), show(LONG{SW_SHOWNORMAL});
    // The runas verb is refused as an invalid argument, while the empty operation used elsewhere
    // is accepted.
    EXPECT_EQ(application->ShellExecute(name, args.v, directory.v, verb.v, show.v), E_INVALIDARG);
    Variant number(LONG{3});
    // Arguments must be a string: a VT_I4 in that place is also an invalid argument, even with an
    // empty operation.
    EXPECT_EQ(application->ShellExecute(name, number.v, directory.v, args.v, show.v), E_INVALIDARG);
    SysFreeString(name);
  }
  // A shell that went away after it was found cannot start anything.
  platform::StopDesktopShell(MachineRoot());
  // The application object obtained earlier is still held, yet the call is refused once the shell
  // has stopped.
  EXPECT_EQ(Execute(application.p, program.c_str(), u""), HRESULT_FROM_WIN32(ERROR_NOT_READY));

  // None of the refused calls, whether made before or after the shell stopped, left a record.
  EXPECT_TRUE(platform::ReadShellExecuteRecords(MachineRoot()).empty());
}

}  // namespace
}  // namespace pv::testing
