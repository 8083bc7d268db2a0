/*
 * Rewrites two resources of an executable within one update transaction: begin, write DOWNLOAD,
 * write settings, commit. When an update fails, EndUpdateResourceW is called with discard TRUE, so
 * nothing reaches the file until the final commit succeeds.
 */
#include "Installer/src/installer/settings/ResourceInjector.h"

#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/settings/ResourceReader.h"
#include "platform/include/kernel32.h"

namespace ZundInstaller {

namespace {

// The update functions take the data through a non-const pointer but only read it. An
// empty text is written as an empty resource: a null pointer would delete it instead.
LPVOID Bytes(std::string_view text) {
  // The byte is static, so the pointer stays valid after return; the size passed with it is still
  // 0.
  static char empty = 0;
  return text.empty() ? &empty : const_cast<char*>(text.data());
}

}  // namespace

bool Inject(const std::u16string& path, std::string_view downloadText, std::string_view settingsText) {
  // FALSE keeps the resources already in the file rather than deleting them before the update.
  const HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
  if (!update) {
    // The error code is read at once, before logging runs and can overwrite it.
    const DWORD error = GetLastError();
    PV_LOG(Installer, Error, "Failed to BeginUpdateResource " << path << " LastError: " << error);
    return false;
  }
  if (!UpdateResourceW(update, DownloadResourceType, MAKEINTRESOURCEW(DownloadParamsResourceId), 0,
                       Bytes(downloadText), static_cast<DWORD>(downloadText.size()))) {
    const DWORD error = GetLastError();
    PV_LOG(Installer, Error, "Failed to UpdateResource DOWNLOAD, LastError: " << error);
    EndUpdateResourceW(update, TRUE);
    return false;
  }
  // The type name and id here are the ones GetSettingsResource reads back.
  if (!UpdateResourceA(update, "settings", MAKEINTRESOURCEA(SettingsDocumentResourceId), 0, Bytes(settingsText),
                       static_cast<DWORD>(settingsText.size()))) {
    const DWORD error = GetLastError();
    PV_LOG(Installer, Error, "Failed to UpdateResource settings, LastError: " << error);
    EndUpdateResourceW(update, TRUE);
    return false;
  }
  // Only this call commits. After it, the handle is not used again, whether it succeeds or fails.
  if (!EndUpdateResourceW(update, FALSE)) {
    const DWORD error = GetLastError();
    PV_LOG(Installer, Error, "Failed to EndUpdateResource, LastError: " << error);
    return false;
  }
  return true;
}

}  // namespace ZundInstaller
