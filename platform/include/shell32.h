#pragma once

// shell32: the shell functions the program calls.

#include "platform/include/kernel32.h"
#include "platform/include/ole32.h"

// ---- known folders
// The machine's special folders, as Windows-form paths built from the machine profile:
// the user's folders under C:\Users\<user>, the common ones under C:\ProgramData and
// C:\Users\Public, and Program Files as the calling process's bitness sees it.

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_MYMUSIC = 0x000D;
inline constexpr int CSIDL_MYVIDEO = 0x000E;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_DRIVES = 0x0011;  // virtual: has no folder path
inline constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
inline constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_SYSTEM = 0x0025;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
inline constexpr int CSIDL_PROFILE = 0x0028;
inline constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;

inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Writes the folder of `csidl` (a buffer of MAX_PATH characters). S_OK; E_INVALIDARG for
// a CSIDL without a folder path; E_FAIL when the folder does not exist (unless
// CSIDL_FLAG_CREATE creates it or CSIDL_FLAG_DONT_VERIFY skips the test) or the machine
// root is unusable. Only the current user's folders exist: a token must be null.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// The same as a BOOL; `create` creates a missing folder.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);

// ---- shell links
// A link is kept in a file of this machine's own text format (JSON: the target, its
// arguments and the description); only links written here can be loaded.

extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkW;
extern const IID IID_IPersistFile;

struct IShellLinkW : IUnknown {
  // The target as set (S_FALSE and an empty text when none); `data`, when given, gets
  // the target's file name. Texts are cut to fit `size` characters with the NUL.
  virtual HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* data, DWORD flags) = 0;
  // S_FALSE (the link is still made) when no file exists at the target.
  virtual HRESULT SetPath(LPCWSTR file) = 0;
  virtual HRESULT GetArguments(LPWSTR arguments, int size) = 0;
  virtual HRESULT SetArguments(LPCWSTR arguments) = 0;  // null: no arguments
  virtual HRESULT GetDescription(LPWSTR description, int size) = 0;
  virtual HRESULT SetDescription(LPCWSTR description) = 0;
};

inline constexpr DWORD STGM_READ = 0x0;

struct IPersistFile : IUnknown {
  // Reads a link file: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is none,
  // E_FAIL when the file is not a link of this machine.
  virtual HRESULT Load(LPCOLESTR file, DWORD mode) = 0;
  // Writes the link file (replacing one); null saves to the file last loaded or saved with
  // `remember`. HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when its folder does not exist.
  virtual HRESULT Save(LPCOLESTR file, BOOL remember) = 0;
};

// ---- shell execute
// The files and addresses the shell opened are recorded in the machine root
// (<root>/shell/executed.jsonl); nothing is started.

inline constexpr INT SW_SHOWNORMAL = 1;
inline constexpr INT SW_SHOWNA = 8;

// Results of 32 or less are failures.
inline constexpr INT SE_ERR_FNF = 2;
inline constexpr INT SE_ERR_PNF = 3;
inline constexpr INT SE_ERR_NOASSOC = 31;

// Opens `file` with `operation` "open" (or null, the default verb): an existing file or
// folder (a relative path is taken from `directory` when given), or an http, https or
// mailto address. Returns a value greater than 32 on success. A missing file gives
// SE_ERR_FNF (last error ERROR_FILE_NOT_FOUND), a path that names no place on this
// machine (another drive, a share) SE_ERR_PNF (ERROR_PATH_NOT_FOUND), another verb or
// address scheme SE_ERR_NOASSOC (ERROR_NO_ASSOCIATION), an unusable machine root 0
// (ERROR_NOT_READY).
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show);

// ---- change notifications
inline constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;
inline constexpr UINT SHCNF_IDLIST = 0x0000;
inline constexpr UINT SHCNF_PATHW = 0x0005;
inline constexpr UINT SHCNF_TYPE = 0x00FF;
inline constexpr UINT SHCNF_FLUSH = 0x1000;
inline constexpr UINT SHCNF_FLUSHNOWAIT = 0x3000;

// Records the event for the machine's shell (<root>/shell/change-notifications.jsonl):
// the event, the flags and, with SHCNF_PATHW, the two paths (other item kinds are not
// kept: this shell has no item lists).
void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2);
