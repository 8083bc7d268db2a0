// The desktop and Quick Launch links to the installed application.

#include <stdexcept>

#include "Installer/src/installer/catalogue/product.h"
#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Support/src/utilities-lib/com_ptr.h"
#include "Support/src/utilities-lib/proc_util.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/include/shlwapi.h"
#include "win-common/src/scoped_co_initialize.h"

namespace ZundInstaller {
namespace {

// Appended to the roaming AppData folder (CSIDL_APPDATA) to give the user's Quick Launch folder.
constexpr char16_t kQuickLaunchFolder[] = u"\\Microsoft\\Internet Explorer\\Quick Launch";
// Value names in the installation key under HKEY_CURRENT_USER; CreateShortcuts tests only whether
// they are present, not what they hold.
constexpr char16_t kDesktopShortcutValue[] = u"Desktop Shortcut";
constexpr char16_t kQuickLaunchShortcutValue[] = u"Quick Launch Shortcut";

std::u16string LinkFileName() { return std::u16string(kProductName) + u".lnk"; }

// Read at each call, so links made after the install folder changes point at the new folder.
std::u16string ApplicationPath() {
  return Options::Instance().GetInstallFolder() + u"\\" + GetApplicationExeName();
}

// Writes the link and records the choice in the installation key, whether or not the
// link could be written: the record is what later runs re-create links from.
void CreateShortcutIn(const std::u16string& linkFolder, const char16_t* valueName) {
  const std::u16string linkPath = linkFolder + u"\\" + LinkFileName();
  // The result is ignored: a missing target (2) or a COM failure still leads to the record below.
  CreateShellLink(ApplicationPath(), linkPath, nullptr);
  RegistryWrapper::SaveString(HKEY_CURRENT_USER, GetInstallationRegistryKey(), valueName, linkPath);
}

// Neither step's result matters: a link that stays is no reason to stop a removal.
void DeleteLink(const std::u16string& linkPath) {
  // Clears attributes such as read-only first, since DeleteFileW fails on a read-only file.
  SetFileAttributesW(linkPath.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(linkPath.c_str());
}

}  // namespace

HRESULT CreateShellLink(const std::u16string& targetPath, const std::u16string& linkPath, const char16_t* arguments) {
  // Checked before COM starts, so a missing target returns 2 without any COM work.
  if (!PathFileExistsW(targetPath.c_str())) return 2;
  ScopedCoInitialize com(COINIT_APARTMENTTHREADED);

  char16_t fullTarget[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(targetPath.c_str(), MAX_PATH, fullTarget, nullptr);
  // A longer path does not fit the buffer: no link rather than a link to a cut path.
  if (length == 0 || length >= MAX_PATH) return E_FAIL;
  // Tested only after the target checks pass, so an overlong link path with a missing or overlong
  // target returns the target's code instead.
  if (linkPath.size() >= MAX_PATH) return E_INVALIDARG;

  ComPtr<IShellLinkW> link;
  HRESULT result =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid());
  if (FAILED(result)) return result;
  ComPtr<IPersistFile> file;
  result = link->QueryInterface(IID_IPersistFile, file.ReceiveVoid());
  if (FAILED(result)) return result;

  // Each step runs only while the previous ones succeeded, and the first failing HRESULT is what
  // the caller gets.
  result = link->SetArguments(arguments);
  if (SUCCEEDED(result)) result = link->SetPath(fullTarget);
  if (SUCCEEDED(result)) result = link->SetDescription(u"");
  // TRUE makes the saved file the link object's current file.
  if (SUCCEEDED(result)) result = file->Save(linkPath.c_str(), TRUE);
  return result;
}

void CreateDesktopShortcut() {
  try {
    // An empty folder returns before CreateShortcutIn, so neither link nor record is made; a
    // runtime_error is swallowed the same way.
    const std::u16string folder = GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
    if (folder.empty()) return;
    CreateShortcutIn(folder, kDesktopShortcutValue);
  } catch (const std::runtime_error&) {
  }
}

void CreateQuickLaunchShortcut() {
  try {
    const std::u16string folder = GetSpecialFolderPath(CSIDL_APPDATA);
    if (folder.empty()) return;
    CreateShortcutIn(folder + kQuickLaunchFolder, kQuickLaunchShortcutValue);
  } catch (const std::runtime_error&) {
  }
}

void CreateShortcuts() {
  // Each link is re-made independently, so a recorded desktop choice alone re-creates only the
  // desktop link.
  if (RegistryWrapper::ValueExist(HKEY_CURRENT_USER, GetInstallationRegistryKey(), kDesktopShortcutValue)) {
    CreateDesktopShortcut();
  }
  if (RegistryWrapper::ValueExist(HKEY_CURRENT_USER, GetInstallationRegistryKey(), kQuickLaunchShortcutValue)) {
    CreateQuickLaunchShortcut();
  }
}

void RemoveDesktopShortcut() {
  try {
    const std::u16string linkPath = GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY) + u"\\" + LinkFileName();
    // Only an existing link is logged and deleted, so a repeated removal is silent.
    if (PathFileExistsW(linkPath.c_str())) {
      PV_LOG(Installer, Debug, "RemoveDesktopShortcut " << linkPath);
      DeleteLink(linkPath);
    }
  } catch (const std::exception& error) {
    PV_LOG(Installer, Warning, error.what());
  }
}

void RemoveQuickLaunchShortCut() {
  try {
    const std::u16string folder = GetSpecialFolderPath(CSIDL_APPDATA);
    // Without a roaming folder there is no Quick Launch path to check, so the removal returns.
    if (folder.empty()) return;
    const std::u16string linkPath = folder + kQuickLaunchFolder + u"\\" + LinkFileName();
    if (PathFileExistsW(linkPath.c_str())) {
      PV_LOG(Installer, Debug, "RemoveQuickLaunchShortCut " << linkPath);
      DeleteLink(linkPath);
    }
  } catch (const std::exception& error) {
    PV_LOG(Installer, Warning, error.what());
  }
}

}  // namespace ZundInstaller
