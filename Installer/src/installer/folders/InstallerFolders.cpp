/*
 * Computes and creates the setup program's folders, each cached in a function-local static. The
 * log folder's call first fills the installation folder, which first fills the root. Creation
 * failures are logged through CreatedOnce and never rethrown. The file also gives the executable
 * path, tolerant removal, a libzip archive opener and the main-product check.
 */
#include "Installer/src/installer/folders/InstallerFolders.h"

#include <stdexcept>

#include <zip.h>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/folders/OptionsLog.h"
#include "Installer/src/installer/folders/PathJoin.h"
#include "Installer/src/installer/folders/SystemFolders.h"
#include "Installer/src/installer/msi/error_texts.h"
#include "Installer/src/installer/msi/msi_product.h"
#include "Support/src/utilities-lib/fs_util_base.h"
#include "Support/src/utilities-lib/installer_file_name.h"
#include "Support/src/utilities-lib/proc_util.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/include/winerror.h"
#include "platform/machine/paths.h"

namespace ZundInstaller {

namespace {

constexpr std::u16string_view kProductFolder = u"PDF Parvantel 9";

// Fills `folder` once from `parent` + `name` and creates it; a failure is logged under
// `function` and the path is kept all the same.
const std::u16string& CreatedOnce(std::u16string& folder, const std::u16string& parent, std::u16string_view name,
                                  const char* function) {
  // The filled path is the once-only marker: after a failed creation it stays set, so the warning
  // is not logged again and no retry happens.
  if (!folder.empty()) return folder;
  try {
    folder = JoinPath(parent, name);
    if (!PathExists(folder)) CreateFolders(folder);
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN(function, Warning, error.what());
  }
  return folder;
}

}  // namespace

const std::u16string& GetInstallerRootDir() {
  static std::u16string root;
  if (!root.empty()) return root;
  std::u16string base;
  try {
    base = GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG(Warning, error.what());
  }
  // Both a thrown lookup and an empty result end at the drive root.
  if (base.empty()) base = u"C:\\";
  return CreatedOnce(root, base, kProductFolder, "GetInstallerRootDir");
}

const std::u16string& GetCommonFilesDir() {
  static std::u16string folder;
  if (!folder.empty()) return folder;
  // The parent is resolved first, so it is created before this folder is made below it.
  const std::u16string parent = GetInstallerRootDir();
  return CreatedOnce(folder, parent, u"Installation", "GetCommonFilesDir");
}

const std::u16string& GetLogDir() {
  static std::u16string folder;
  if (!folder.empty()) return folder;
  const std::u16string parent = GetCommonFilesDir();
  return CreatedOnce(folder, parent, u"logs", "GetLogDir");
}

const std::u16string& GetInstallerTempDir() {
  static std::u16string folder;
  if (folder.empty()) folder = JoinPath(GetTempDirectory(), u"PDF_Parvantel_9_Installer");
  return folder;
}

std::u16string GetInstallerCopyPath() {
  const std::u16string folder = GetCommonFilesDir();
  if (folder.empty()) return {};
  return JoinPath(folder, GetInstallerFileName());
}

std::u16string GetExecutablePath() {
  char16_t buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // A name cut to the buffer is no path of this executable; it counts as a failure.
  if (length == 0 || length >= MAX_PATH) {
    // For a name that fills the buffer, ERROR_INSUFFICIENT_BUFFER is reported whatever
    // GetLastError holds.
    const DWORD error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    throw std::runtime_error(MSIInstaller::FormatSystemError(error));
  }
  return std::u16string(buffer, length);
}

void RemoveIfPresent(const std::u16string& path) {
  if (!PathExists(path)) return;
  try {
    RemoveTree(path);
  } catch (...) {
  }
  if (PathExists(path)) DeleteFolderEx(path);
}

zip* CreateZipArchive(const std::u16string& path) {
  zip_error_t error;
  zip_error_init(&error);
  zip_t* archive = nullptr;
  try {
    const auto file = pv::platform::ToLinuxPath(path);
    zip_source_t* source =
        file ? zip_source_file_create(file->string().c_str(), 0, -1 /* to the end */, &error) : nullptr;
    if (source != nullptr) {
      archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
      // On a failed open the caller still owns the source and frees it here; on success the
      // archive owns it.
      if (archive == nullptr) zip_source_free(source);
    }
  } catch (const std::exception&) {
    archive = nullptr;
  }
  zip_error_fini(&error);
  return archive;
}

bool IsMainModuleInstalled() {
  const ModuleInfo& main = ModuleCatalogueAt(Main);
  // Each upgrade code is a separate product query; the 64-bit one is asked first, and a hit skips
  // the second.
  return IsProductInstalled(std::u16string(main.upgradeCodeX64)) ||
         IsProductInstalled(std::u16string(main.upgradeCodeX86));
}

}  // namespace ZundInstaller
