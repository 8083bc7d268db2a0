#pragma once

// shell32: the shell functions the program calls.

#include "platform/include/win_types.h"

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
