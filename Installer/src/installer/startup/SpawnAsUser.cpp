/*
 * Starts a program through the logged-on user's desktop shell rather than directly. Execute logs
 * the request and calls ShellStart, which enters a single-threaded COM apartment and takes the
 * desktop's folder view from FindDesktopView. FindDesktopView goes from the shell windows
 * collection to the desktop window, then to its top-level browser and its active view. ShellStart
 * goes from that view's background object to the shell application and calls its ShellExecute.
 * Variant owns each VARIANT argument, and CheckHr turns failing HRESULTs into exceptions that
 * leave Execute uncaught.
 */
#include "Installer/src/installer/startup/SpawnAsUser.h"

#include <exception>

#include "Installer/src/installer/logging/log.h"
#include "Support/src/utilities-lib/com_ptr.h"
#include "platform/include/comdef.h"
#include "platform/include/shell_automation.h"
#include "win-common/src/scoped_co_initialize.h"

namespace ZundInstaller {
namespace {

// The path as the log shows paths: in double quotes, with backslashes and quotes escaped.
std::u16string QuotedPath(const std::u16string& path) {
  // Each backslash or quote gets a backslash in front, so C:\a"b becomes "C:\\a\"b".
  std::u16string quoted = u"\"";
  for (const char16_t unit : path) {
    if (unit == u'\\' || unit == u'"') quoted += u'\\';
    quoted += unit;
  }
  return quoted + u"\"";
}

// An owned VARIANT, cleared on every way out.
class Variant {
 public:
  // VARIANT starts as VT_EMPTY, so the destructor's VariantClear is valid even when nothing was
  // stored, as for the empty root below.
  Variant() { VariantInit(&value_); }
  explicit Variant(LONG number) : Variant() {
    value_.vt = VT_I4;
    value_.lVal = number;
  }
  explicit Variant(const std::u16string& text) : Variant() {
    // vt becomes VT_BSTR only after the allocation succeeded; on a throw the delegated object is
    // still VT_EMPTY and its destructor frees nothing.
    value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (value_.bstrVal == nullptr) _com_issue_error(E_OUTOFMEMORY);
    value_.vt = VT_BSTR;
  }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  VARIANT* get() { return &value_; }
  const VARIANT& value() const { return value_; }

 private:
  VARIANT value_;
};

// The desktop's folder view, found through the shell windows collection; empty when no
// desktop shell answers.
ComPtr<IShellView> FindDesktopView() {
  ComPtr<IShellWindows> windows;
  CheckHr(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows, windows.ReceiveVoid()));

  // The desktop is addressed by its CSIDL number as a VT_I4 location, with an empty root.
  Variant desktopLocation(LONG{CSIDL_DESKTOP});
  Variant emptyRoot;
  LONG window = 0;
  ComPtr<IDispatch> desktop;
  CheckHr(windows->FindWindowSW(desktopLocation.get(), emptyRoot.get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                desktop.Receive()));
  // When no desktop window matches, no dispatch comes back and the caller gets an empty pointer,
  // not an exception.
  if (!desktop) return {};

  ComPtr<IServiceProvider> provider;
  if (FAILED(desktop->QueryInterface(IID_IServiceProvider, provider.ReceiveVoid())) || !provider) return {};

  ComPtr<IShellBrowser> browser;
  CheckHr(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.ReceiveVoid()));
  ComPtr<IShellView> activeView;
  CheckHr(browser->QueryActiveShellView(activeView.Receive()));
  ComPtr<IShellView> view;
  CheckHr(activeView->QueryInterface(IID_IShellView, view.ReceiveVoid()));
  return view;
}

bool ShellStart(const std::u16string& file, const std::u16string& arguments, const std::u16string& directory,
                const std::u16string& operation) {
  ScopedCoInitialize com(COINIT_APARTMENTTHREADED);

  const ComPtr<IShellView> view = FindDesktopView();
  if (!view) return false;

  ComPtr<IDispatch> background;
  // The view's background object exposes IShellFolderViewDual, whose Application property leads to
  // the shell object that can start programs.
  CheckHr(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.ReceiveVoid()));
  ComPtr<IShellFolderViewDual> folderView;
  CheckHr(background->QueryInterface(IID_IShellFolderViewDual, folderView.ReceiveVoid()));

  ComPtr<IDispatch> application;
  CheckHr(folderView->get_Application(application.Receive()));
  ComPtr<IShellDispatch2> shell;
  if (FAILED(application->QueryInterface(IID_IShellDispatch2, shell.ReceiveVoid())) || !shell) return false;

  const _bstr_t fileText(file.c_str());
  Variant argumentsText(arguments);
  Variant directoryText(directory);
  Variant operationText(operation);
  Variant show(LONG{1});  // SW_SHOWNORMAL
  const HRESULT result = shell->ShellExecute(fileText.GetBSTR(), argumentsText.value(), directoryText.value(),
                                             operationText.value(), show.value());
  CheckHr(result);
  // Only S_OK counts as started; any other code that CheckHr lets through gives false.
  return result == S_OK;
}

}  // namespace

bool SpawnAsUser::Execute(const std::filesystem::path& program, const std::u16string& commandLine) {
  const std::u16string file = program.u16string();
  PV_LOG(Installer, Debug, "Executing unelevated " << QuotedPath(file) << " command_line = " << commandLine);
  try {
    return ShellStart(file, commandLine, u"", u"");
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
    return false;
  }
}

}  // namespace ZundInstaller
