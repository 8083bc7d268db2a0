#pragma once

// The desktop shell's automation objects: the shell windows collection, the desktop's
// browser and folder view, and the shell application with its ShellExecute. Through them
// a program asks the desktop shell of the logged-on user to start another program as
// that user, without the caller's administrator rights.
//
// The desktop shell is a fact of the machine root (<root>/shell/desktop.json, see
// platform/shell32/desktop_shell.h): provisioned machines have one running; without it
// the windows collection finds no desktop. Only the calls below exist; the objects have
// no late binding (IDispatch is only a carrier to be asked for the dual interfaces).

#include "platform/include/oleauto.h"

extern const CLSID CLSID_ShellWindows;
extern const IID IID_IShellWindows;
extern const IID IID_IShellBrowser;
extern const IID IID_IShellView;
extern const IID IID_IShellFolderViewDual;
extern const IID IID_IShellDispatch2;
// The service of a browser's host that is its top-level browser.
extern const GUID SID_STopLevelBrowser;

// ---- the shell windows collection
inline constexpr int CSIDL_DESKTOP = 0x0000;  // the location of the desktop window

inline constexpr int SWC_DESKTOP = 8;        // window classes FindWindowSW looks at
inline constexpr int SWFO_NEEDDISPATCH = 1;  // options: hand out the window's dispatch object

struct IShellWindows : IDispatch {
  // Finds the window showing `location` (a VT_I4 CSIDL or a VT_BSTR path) among windows
  // of class `window_class`. Only the desktop is a window here (CSIDL_DESKTOP with
  // SWC_DESKTOP). Found: S_OK, `window` 0 (this desktop has no window of the window system)
  // and, with SWFO_NEEDDISPATCH, the window's dispatch object in `dispatch`. Not found (no
  // desktop shell running, another place or class): S_FALSE with null and 0. A location
  // of another type gives E_INVALIDARG; null out-parameters E_POINTER.
  virtual HRESULT FindWindowSW(VARIANT* location, VARIANT* root, int window_class, LONG* window, int options,
                               IDispatch** dispatch) = 0;
};

// ---- the desktop's browser and its view
inline constexpr UINT SVGIO_BACKGROUND = 0x00000000;

struct IShellView;

struct IShellBrowser : IUnknown {
  // The view the browser shows (with a reference for the caller).
  virtual HRESULT QueryActiveShellView(IShellView** view) = 0;
};

struct IShellView : IUnknown {
  // SVGIO_BACKGROUND: the view's background object (an IShellFolderViewDual, also as
  // IDispatch). Other item selectors give E_INVALIDARG: nothing can be selected here.
  virtual HRESULT GetItemObject(UINT item, REFIID iid, void** object) = 0;
};

// ---- the folder view and the shell application
struct IShellFolderViewDual : IDispatch {
  // The shell application object.
  virtual HRESULT get_Application(IDispatch** application) = 0;
};

struct IShellDispatch2 : IDispatch {
  // The desktop shell opens `file` with `operation` (a VT_BSTR; empty or "open" is the
  // default verb, anything else E_INVALIDARG): a program (.exe) is started with the
  // command line "<file>" <arguments> as the desktop user, not elevated, and not waited
  // for; another file or an address is handed to its association, which this machine only
  // records. Every accepted request is recorded like ShellExecuteW's. `arguments` and
  // `directory` are VT_BSTR or VT_EMPTY, `show` a VT_I4 or VT_I2 show command (other types
  // give E_INVALIDARG); a relative file is taken from `directory`. A missing file gives
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), a path outside this machine
  // HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), a program that cannot start the HRESULT of
  // its start error, a desktop shell that stopped meanwhile HRESULT_FROM_WIN32(ERROR_NOT_READY).
  virtual HRESULT ShellExecute(BSTR file, VARIANT arguments, VARIANT directory, VARIANT operation,
                               VARIANT show) = 0;
};
