/*
 * SHGetFolderPathW looks up a CSIDL's Windows path through KnownFolderPath, using the machine
 * profile and whether the process runs under WOW64. Unless CSIDL_FLAG_DONT_VERIFY is set, it
 * checks the folder on the machine root and creates it only with CSIDL_FLAG_CREATE. It then copies
 * the path into the caller's MAX_PATH buffer. SHGetSpecialFolderPathW maps its create flag onto
 * the same call and turns the HRESULT into a BOOL.
 */
#include <filesystem>

#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/kernel32/fs_redirection.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/shell32/known_folders.h"

HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path) {
  (void)owner;
  (void)flags;  // current and default folders are the same on this machine
  if (path == nullptr) return E_INVALIDARG;
  // The buffer is emptied first, so every failure below leaves an empty string in it.
  path[0] = u'\0';
  // Only a null token, the current user, is supported.
  if (token != nullptr) return E_NOTIMPL;
  try {
    const auto profile = pv::platform::LoadProfile();
    const auto folder = pv::platform::KnownFolderPath(csidl, profile, pv::platform::RunsUnderWow64());
    if (!folder) return E_INVALIDARG;
    // The CSIDL flag bits sit above the low byte, which KnownFolderPath masks off, so testing them
    // here does not change the folder it finds.
    if (!(csidl & CSIDL_FLAG_DONT_VERIFY)) {
      const auto linux_path = pv::platform::ToLinuxPath(*folder);
      std::error_code error;
      if (!linux_path) return E_FAIL;
      if (!std::filesystem::is_directory(*linux_path, error)) {
        if (!(csidl & CSIDL_FLAG_CREATE)) return E_FAIL;
        std::filesystem::create_directories(*linux_path, error);
        if (error) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
      }
    }
    // A path of MAX_PATH characters would leave no room for the terminator, so at most 259
    // characters fit.
    if (folder->size() >= MAX_PATH) return E_FAIL;
    folder->copy(path, folder->size());
    path[folder->size()] = u'\0';
    return S_OK;
  } catch (const std::exception&) {
    // No usable machine root: the machine has no such folder.
    return E_FAIL;
  }
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create) {
  const int flags = create ? CSIDL_FLAG_CREATE : 0;
  // create = TRUE adds CSIDL_FLAG_CREATE; any failing HRESULT becomes FALSE.
  return SUCCEEDED(SHGetFolderPathW(owner, csidl | flags, nullptr, SHGFP_TYPE_CURRENT, path)) ? TRUE : FALSE;
}
