/*
 * Answers the system-import provider interface with Windows calls: the system folder, library
 * loading, function lookup and the OS version. Shell execution is not supported.
 * install_platform_library_provider makes one static provider current for the process.
 */
#include "engine/foundation/platform_library_provider.h"

#include "platform/include/kernel32.h"
#include "platform/include/ntdll.h"
#include "platform/include/shell32.h"

namespace mswin {

bool platform_library_provider::system_directory(tool::ustring& out) {
  WCHAR folder[MAX_PATH] = {};
  // The folder is read into a fixed MAX_PATH buffer, and false is returned when the shell call
  // fails.
  if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_SYSTEM, FALSE)) return false;
  out = tool::ustring(folder);
  return true;
}

module_handle platform_library_provider::load_library(const tool::ustring& path) {
  // LOAD_WITH_ALTERED_SEARCH_PATH searches for the library's own dependencies starting from its
  // folder when the path is absolute.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* platform_library_provider::get_proc_address(module_handle module, const char* name) {
  FARPROC function = GetProcAddress(static_cast<HMODULE>(module), name);
  // Callers cast the address back to the function's real type.
  return reinterpret_cast<void*>(function);
}

void platform_library_provider::os_version_facts(int& major, int& minor, int& service_pack, int& build) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  // RtlGetVersion reports the real version, whatever compatibility settings the process runs
  // under.
  if (RtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&info)) != STATUS_SUCCESS) {
    major = minor = service_pack = build = 0;  // reads as the oldest system
    return;
  }
  major = int(info.dwMajorVersion);
  minor = int(info.dwMinorVersion);
  service_pack = int(info.wServicePackMajor);
  build = int(info.dwBuildNumber);
}

intptr_t platform_library_provider::shell_execute_open(const tool::ustring&) { return 0; }

// The provider is a function-local static, so repeated calls install the same object again.
system_library_provider* install_platform_library_provider() {
  static platform_library_provider provider;
  set_system_library_provider(&provider);
  return &provider;
}

}  // namespace mswin
