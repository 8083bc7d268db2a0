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
struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr DWORD STILL_ACTIVE = 259;

inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_VM_READ = 0x0010;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

// Starts the program named by the first token of `command_line` (Windows quoting; an
// unquoted path with blanks is tried prefix by prefix, ".exe" is added to a name without
// extension, a name without folder is searched as Windows does; ".bat"/".cmd" run through
// cmd.exe). The child reads the exact command line with GetCommandLineW. Only what the
// program uses is emulated: no application name, environment or current folder of its
// own, creation flags 0 or CREATE_NO_WINDOW; handle inheritance has no effect.
BOOL CreateProcessW(LPCWSTR application_name, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD creation_flags,
                    LPVOID environment, LPCWSTR current_directory, LPSTARTUPINFOW startup_info,
                    LPPROCESS_INFORMATION process_information);
// The process's Windows command line: exactly the text its creator passed to CreateProcessW,
// or, for a program started from Linux, its image path and arguments in Windows quoting.
LPWSTR GetCommandLineW();
DWORD GetCurrentProcessId();
// The pseudo handle (-1) that stands for the calling process in the process functions.
HANDLE GetCurrentProcess();
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
BOOL TerminateProcess(HANDLE process, UINT exit_code);
BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id);

// A named mutex lives while any process has a handle to it; the name is free again once
// the last holder closed it or died. Unnamed mutexes belong to the calling process.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);



// ---- modules, system information, error texts, text conversion
// Modules resolve against the table of functions this port provides (platform/kernel32/
// proc_table.cpp): a module or function missing from it is missing, as on a system that
// lacks it. GetModuleHandleW(NULL) is the running program.
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x00000200;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_USER_DIRS = 0x00000400;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;

HMODULE GetModuleHandleW(LPCWSTR module_name);
HMODULE GetModuleHandleA(LPCSTR module_name);
HMODULE LoadLibraryW(LPCWSTR file_name);
HMODULE LoadLibraryExW(LPCWSTR file_name, HANDLE file, DWORD flags);
HMODULE LoadLibraryExA(LPCSTR file_name, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name);
BOOL SetDefaultDllDirectories(DWORD directory_flags);
// The module's Windows path (the program: its Linux file as Z:\... or C:\...). A name that
// does not fit is cut to size-1 characters plus NUL; the result is then `size` with
// ERROR_INSUFFICIENT_BUFFER. The A form writes UTF-8 (the ANSI code page here).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);

// Error texts: English system messages, ending in "\r\n" as Windows' do.
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;
inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr WORD SUBLANG_SYS_DEFAULT = 0x02;
inline constexpr WORD SUBLANG_ENGLISH_US = 0x01;
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }

// With FORMAT_MESSAGE_ALLOCATE_BUFFER `buffer` is really a pointer to the pointer that
// receives the text, to be released with LocalFree.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPWSTR buffer, DWORD size,
                     void* arguments);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size,
                     void* arguments);
// Returns NULL on success, the memory itself when it is no live local allocation.
HLOCAL LocalFree(HLOCAL memory);

// Text conversion. The ANSI code page is UTF-8 on this machine: CP_ACP and CP_THREAD_ACP
// convert exactly as CP_UTF8.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_count, LPWSTR wide,
                        int wide_count);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR multi_byte,
                        int multi_byte_count, LPCSTR default_char, BOOL* used_default_char);

// System information, answered from the machine profile (machine.json).
inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
inline constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};

// `process` must be the current process (the pseudo handle (HANDLE)-1).
BOOL IsWow64Process(HANDLE process, BOOL* wow64_process);
// The processor as the OS sees it (x64 on a 64-bit OS) ...
void GetNativeSystemInfo(SYSTEM_INFO* info);
// ... and as the process sees it (x86 for the 32-bit process under WOW64).
void GetSystemInfo(SYSTEM_INFO* info);
BOOL GetProductInfo(DWORD os_major, DWORD os_minor, DWORD sp_major, DWORD sp_minor, PDWORD product_type);
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
LCID GetUserDefaultLCID();

// Time, on the machine clock (platform/machine/clock.h).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time);
BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time);


// ---- resources and version information
// Resources live in an archive appended to our executables (the final-executable build
// step writes it). Type and name arguments are texts or numbers made with
// MAKEINTRESOURCE; texts are matched without regard to case.
inline bool IS_INTRESOURCE(const void* value) { return reinterpret_cast<ULONG_PTR>(value) <= 0xFFFF; }
inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
inline const LPCWSTR RT_VERSION = MAKEINTRESOURCEW(16);

// `module` is NULL or the executable's own module handle: the resources of the running
// executable. Failures: 1812 (no resource archive), 1813 (type), 1814 (name).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);

// Rewrites the resources of an executable file other than the running one; the file is
// only changed by EndUpdateResourceW(handle, FALSE). The updated file is unsigned.
HANDLE BeginUpdateResourceW(LPCWSTR file_name, BOOL delete_existing_resources);
BOOL UpdateResourceW(HANDLE update, LPCWSTR type, LPCWSTR name, WORD language, LPVOID data, DWORD size);
BOOL UpdateResourceA(HANDLE update, LPCSTR type, LPCSTR name, WORD language, LPVOID data, DWORD size);
BOOL EndUpdateResourceW(HANDLE update, BOOL discard);

// Global memory blocks (a fixed block's handle is its address; a moveable one is locked).
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

