// The desktop shell's window list and the way from it to the shell application: the
// windows collection finds the desktop, whose browser shows the desktop's folder view,
// whose background object hands out the application. Each object answers only while the
// machine's desktop shell runs when it is asked to find the desktop; later steps keep
// what they were given, as references to a live shell's objects do.

#include <cstdio>

#include "platform/include/shell_automation.h"
#include "platform/ole32/class_table.h"
#include "platform/ole32/multi_interface_object.h"
#include "platform/machine/machine_root.h"
#include "platform/shell32/desktop_shell.h"
#include "platform/shell32/shell_application.h"

const CLSID CLSID_ShellWindows = {0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
const IID IID_IShellWindows = {0x85CB6900, 0x4D95, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
const IID IID_IShellBrowser = {0x000214E2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellView = {0x000214E3, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellFolderViewDual = {0xE7A1AF80, 0x4D96, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
const IID IID_IShellDispatch2 = {0xA4C6892C, 0x3BA9, 0x11D2, {0x9D, 0xEA, 0x00, 0xC0, 0x4F, 0xB1, 0x61, 0x62}};
const GUID SID_STopLevelBrowser = {0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};

namespace pv::platform {
namespace {

using com::Exposes;
using com::MultiInterfaceObject;

// The background object of the desktop's view.
class FolderView final
    : public MultiInterfaceObject<Exposes<IShellFolderViewDual, IID_IShellFolderViewDual, IID_IDispatch>> {
 public:
  HRESULT get_Application(IDispatch** application) override {
    if (application == nullptr) return E_POINTER;
    *application = NewShellApplication();
    return S_OK;
  }
};

class DesktopView final : public MultiInterfaceObject<Exposes<IShellView, IID_IShellView>> {
 public:
  HRESULT GetItemObject(UINT item, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (item != SVGIO_BACKGROUND) return E_INVALIDARG;
    return com::CreateAndQuery<FolderView>(iid, object);
  }
};

// The desktop window's browser: its own top-level browser.
class DesktopBrowser final : public MultiInterfaceObject<Exposes<IDispatch, IID_IDispatch>,
                                                          Exposes<IServiceProvider, IID_IServiceProvider>,
                                                          Exposes<IShellBrowser, IID_IShellBrowser>> {
 public:
  HRESULT QueryService(REFGUID service, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (service != SID_STopLevelBrowser) return E_NOINTERFACE;
    return QueryInterface(iid, object);
  }
  HRESULT QueryActiveShellView(IShellView** view) override {
    if (view == nullptr) return E_POINTER;
    *view = new DesktopView();
    return S_OK;
  }
};

class ShellWindows final : public MultiInterfaceObject<Exposes<IShellWindows, IID_IShellWindows, IID_IDispatch>> {
 public:
  HRESULT FindWindowSW(VARIANT* location, VARIANT* root, int window_class, LONG* window, int options,
                       IDispatch** dispatch) override {
    (void)root;  // only the desktop is found, and it is nobody's child
    if (location == nullptr || window == nullptr) return E_POINTER;
    if ((options & SWFO_NEEDDISPATCH) != 0 && dispatch == nullptr) return E_POINTER;
    *window = 0;
    if (dispatch != nullptr) *dispatch = nullptr;
    if (location->vt != VT_I4 && location->vt != VT_BSTR) return E_INVALIDARG;
    const bool desktop = location->vt == VT_I4 && location->lVal == CSIDL_DESKTOP && window_class == SWC_DESKTOP;
    if (!desktop) return S_FALSE;
    try {
      if (!RunningDesktopShell(MachineRoot())) return S_FALSE;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "IShellWindows::FindWindowSW: %s\n", error.what());
      return HRESULT_FROM_WIN32(ERROR_NOT_READY);
    }
    if ((options & SWFO_NEEDDISPATCH) != 0) *dispatch = new DesktopBrowser();
    return S_OK;
  }
};

const com::InprocClassRegistration shell_windows_class(CLSID_ShellWindows, com::CreateAndQuery<ShellWindows>);

}  // namespace
}  // namespace pv::platform
