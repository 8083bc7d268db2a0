#pragma once

// kernel32: the Windows kernel functions the program calls, emulated over the machine
// root (platform/machine). Every function sets the thread's last error as Windows does.

#include "platform/include/win_types.h"
#include "platform/include/winerror.h"

// ---- errors
DWORD GetLastError();
void SetLastError(DWORD error);

// ---- handles and waits
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

BOOL CloseHandle(HANDLE handle);
// Waits on the machine's clock; a time-out of INFINITE waits for ever.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// ---- files and folders
// Paths are Windows paths of the machine (platform/machine/paths.h); a 32-bit process on
// a 64-bit OS sees System32 through the WOW64 file-system redirection.

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD DELETE = 0x00010000;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// Folders and path forms. Buffer-filling functions return the length written without
// the terminator, or, when the buffer is too small, the size needed with it.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// The user's temporary folder with its trailing backslash.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
DWORD GetLongPathNameW(LPCWSTR short_path, LPWSTR buffer, DWORD size);
DWORD GetFullPathNameW(LPCWSTR file_name, DWORD size, LPWSTR buffer, LPWSTR* file_part);

// WOW64 file-system redirection of the calling thread (a 32-bit process on a 64-bit OS).
BOOL Wow64DisableWow64FsRedirection(PVOID* old_value);
BOOL Wow64RevertWow64FsRedirection(PVOID old_value);

// Files. Files in use by another open or a running program are refused as Windows
// refuses them: ERROR_SHARING_VIOLATION, or ERROR_ACCESS_DENIED for deleting a running image.
DWORD GetFileAttributesW(LPCWSTR file_name);
BOOL GetFileAttributesExW(LPCWSTR file_name, GET_FILEEX_INFO_LEVELS level, LPVOID information);
BOOL SetFileAttributesW(LPCWSTR file_name, DWORD attributes);
BOOL DeleteFileW(LPCWSTR file_name);
BOOL CopyFileW(LPCWSTR existing_file, LPCWSTR new_file, BOOL fail_if_exists);
// MOVEFILE_DELAY_UNTIL_REBOOT records the operation in the machine's list of operations
// for the next restart (new_file null: delete); it needs an elevated process.
BOOL MoveFileExW(LPCWSTR existing_file, LPCWSTR new_file, DWORD flags);
// Opens or creates a file; the handle holds its access and share mode against every
// process of the machine until CloseHandle.
HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation_disposition, DWORD flags_and_attributes, HANDLE template_file);

// Folders.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR path);
// Lists a folder by a pattern with * and ? in its last part (case-insensitive), in
// name order, "." and ".." first in a folder that is not a drive root.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, ULARGE_INTEGER* free_bytes_available_to_caller,
                         ULARGE_INTEGER* total_bytes, ULARGE_INTEGER* total_free_bytes);


// ---- processes, synchronisation, tokens, environment


// ---- modules, system information, error texts, text conversion


// ---- resources and version information

