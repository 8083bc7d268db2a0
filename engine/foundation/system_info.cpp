/*
 * Answers machine facts through Windows calls: functions an older system may lack go through
 * func_proxy objects that resolve on first use, and the rest are called directly. Each query fills
 * a fixed stack buffer and answers an empty ustring when the call fails. Folder kinds come from
 * folder_kind: kind 5 takes the known-folder route, and the others map to CSIDL values.
 */
#include "engine/foundation/system_info.h"

#include "engine/foundation/system_paths.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"

namespace tool {
namespace {

// Functions not every system exports, reached through the lazy imports.
constexpr int computer_name_dns_fully_qualified = 3;
using get_computer_name_ex_fn = BOOL (*)(int name_type, LPWSTR buffer, LPDWORD size);
using get_user_name_fn = BOOL (*)(LPWSTR buffer, LPDWORD size);
using get_known_folder_path_fn = HRESULT (*)(const GUID& folder, DWORD flags, HANDLE token, LPWSTR* path);
using task_mem_free_fn = void (*)(LPVOID memory);

// Namespace-scope proxies; each is resolved on its first function() call and answers that first
// result from then on.
mswin::func_proxy<get_computer_name_ex_fn> get_computer_name_ex(u"kernel32.dll", "GetComputerNameExW");
mswin::func_proxy<get_user_name_fn> get_user_name(u"advapi32.dll", "GetUserNameW");
mswin::func_proxy<get_known_folder_path_fn> get_known_folder_path(u"shell32.dll", "SHGetKnownFolderPath");
mswin::func_proxy<task_mem_free_fn> task_mem_free(u"ole32.dll", "CoTaskMemFree");

// The folder id passed to SHGetKnownFolderPath for kind 5.
constexpr GUID downloads_folder = {0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};

// Both functions are required, because the path the system hands back must be released with
// CoTaskMemFree. The text is copied into out before that release, and the release also runs when
// the call failed but still set a path.
ustring downloads_path() {
  auto get = get_known_folder_path.function();
  auto release = task_mem_free.function();
  if (!get || !release) return ustring();
  LPWSTR path = nullptr;
  ustring out;
  if (SUCCEEDED(get(downloads_folder, 0, nullptr, &path)) && path) out = ustring(path);
  if (path) release(path);
  return out;
}

// The numbers follow folder_kind. Kind 5 never reaches this switch, because special_folder handles
// it first.
int csidl_of_kind(int kind) {
  switch (kind) {
    case 1: return CSIDL_PROGRAM_FILES;
    case 2: return CSIDL_APPDATA;
    case 3: return CSIDL_PROFILE;
    case 4: return CSIDL_DESKTOPDIRECTORY;
    case 6: return CSIDL_PERSONAL;
    case 7: return CSIDL_MYMUSIC;
    case 8: return CSIDL_MYVIDEO;
    case 9: return CSIDL_MYPICTURES;
    case 10: return CSIDL_DRIVES;
    default: return 0;  // the desktop namespace root
  }
}

}  // namespace

ustring computer_name(bool fully_qualified) {
  WCHAR name[1024] = {};
  DWORD size = 1024;
  if (fully_qualified) {
    if (auto get_ex = get_computer_name_ex.function()) {
      if (get_ex(computer_name_dns_fully_qualified, name, &size)) return ustring(name);
      // A failed call may have written the size it needs into size, so the buffer length is
      // restored before the plain call.
      size = 1024;
    }
  }
  return GetComputerNameW(name, &size) ? ustring(name) : ustring();
}

ustring user_name() {
  auto get = get_user_name.function();
  if (!get) return ustring();
  WCHAR name[1024] = {};
  DWORD size = 1023;
  return get(name, &size) ? ustring(name) : ustring();
}

ustring special_folder(int kind) {
  // Every other kind goes to SHGetSpecialFolderPathW with create FALSE. An unknown kind becomes
  // CSIDL 0.
  if (kind == 5) return downloads_path();
  WCHAR path[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, path, csidl_of_kind(kind), FALSE) ? ustring(path) : ustring();
}

ustring module_folder(mswin::module_handle module, const char16_t* relative) {
  WCHAR file[2048] = {};
  // A null module gives the running program's file. A return value of 2048 means the name was cut
  // off.
  const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), file, 2048);
  // A cut-off name would give a wrong folder.
  if (length == 0 || length >= 2048) return ustring();
  // For "C:\app\bin\tool.exe" with relative u"data\\", the parts give "C:" + "\app\bin\" + "data\"
  // = "C:\app\bin\data\".
  path_parts parts = split_path(wchars(file, length));
  ustring out = parts.drive;
  out.append(parts.directory.to_slice());
  if (relative) out.append(wchars::from_cstr(relative));
  return out;
}

}  // namespace tool
