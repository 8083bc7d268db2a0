// Which installed modules are older than the newest version the installer can offer:
// the version in the file name the main module's download link resolves to, or the
// highest local package when the settings prefer the file system.

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/folders/InstallerFolders.h"
#include "Installer/src/installer/folders/OptionsLog.h"
#include "Installer/src/installer/folders/PathJoin.h"
#include "Installer/src/installer/msi/msi_database.h"
#include "Installer/src/installer/msi/msi_product.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/OptionsImpl.h"
#include "platform/include/kernel32.h"
#include "platform/machine/text.h"

namespace ZundInstaller::Options {

namespace {

// Set only after a successful computation, so a failed check is retried on the next call while a
// successful one is reused until force is passed.
std::atomic<bool> g_outOfDateComputed{false};

std::u16string VersionText(const Version& version) { return pv::platform::ToUtf16(version.ToString()); }

// The highest ProductVersion among the ".msi" packages of the installer's common files
// folder, "0.0.0.0" when there is none.
std::u16string SearchLocalPackages() {
  Version highest;
  const std::u16string folder = GetCommonFilesDir();
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW(JoinPath(folder, u"*.msi").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string version = GetMsiFileVersion(JoinPath(folder, entry.cFileName));
      // Packages without a readable ProductVersion are skipped; std::max keeps the highest seen so
      // far.
      if (!version.empty()) highest = std::max(highest, Version::Parse(version));
    } while (FindNextFileW(find, &entry));
    // Closed only when FindFirstFileW returned a handle; with no match there is nothing to close.
    FindClose(find);
  }
  return VersionText(highest);
}

std::u16string MaxLocalPackageVersion() {
  const auto& finder = Services().maxLocalPackageVersion;
  // A registered service replaces the folder scan.
  return finder ? finder() : SearchLocalPackages();
}

bool PrefersFileSystem() { return InstallerSettingsImpl::Instance().GetSourcePriorityForMSIs() == FileSystem; }

}  // namespace

http::ContentInfo OptionsImpl::RemoteContentInfo() {
  // The first stored answer is reused for the rest of the process; when a query throws nothing is
  // stored and the next call queries again.
  if (const auto stored = remoteContentInfo.load()) return *stored;
  const auto& query = Services().contentInfo;
  if (!query) throw std::runtime_error("Failed to create http client");
  const auto& link = Services().mainModuleDownloadLink;
  if (!link) throw std::logic_error("The download links are not available");
  auto answer = std::make_shared<http::ContentInfo>(query(GetHttpSettings(), link()));
  std::shared_ptr<http::ContentInfo> expected;
  // Two threads may query at once; compare_exchange keeps whichever answer was stored first and
  // both return that one.
  remoteContentInfo.compare_exchange_strong(expected, answer);
  return *remoteContentInfo.load();
}

// Runs on the up-to-date thread. Only the x86 version is read first; moduleVersion takes the x64
// version only when no x86 product version is found.
void OptionsImpl::CheckMainModuleUpToDate() {
  const ModuleInfo& main = ModuleCatalogueAt(Main);
  const std::u16string x86(main.upgradeCodeX86), x64(main.upgradeCodeX64);
  try {
    const Version installed = MsiProduct(x86, false).GetVersionNumber();
    if (installed == Version{}) {
      const Version installed64 = MsiProduct(x64, false).GetVersionNumber();
      if (installed64 != Version{}) moduleVersion = VersionText(installed64);
    }
    std::u16string newest;
    Version local;
    const bool fileSystem = PrefersFileSystem();
    if (fileSystem) {
      PV_OPTIONS_LOG_IN("operator ()", Debug, "Processing MSIs ...");
      local = Version::Parse(MaxLocalPackageVersion());
    }
    // The remote query runs even when the file system is preferred, so its failure ends the whole
    // check.
    const std::u16string remoteText = pv::platform::ToUtf16(RemoteContentInfo().fileName);
    if (fileSystem) {
      Version remote;
      ParseVersion(remoteText, remote);
      newest = local < remote ? remoteText : VersionText(local);
    } else {
      newest = remoteText;
    }
    if (!newest.empty()) {
      bool newer = false;
      if (IsProductInstalled(x86)) {
        newer = IsNewerThanInstalled(newest, x86);
      } else if (IsProductInstalled(x64)) {
        newer = IsNewerThanInstalled(newest, x64);
      }
      // The flag only ever goes from true to false; once false, StartMainModuleUpToDateCheck
      // starts no further checks.
      if (newer) mainModuleUpToDate.exchange(false);
    }
    Version parsed;
    // moduleVersion is replaced by the newest version only when the main module is out of date.
    if (!mainModuleUpToDate.load() && ParseVersion(newest, parsed)) moduleVersion = VersionText(parsed);
  } catch (const std::exception& error) {
    // On any error the flag keeps its value, so a failed check reads as up to date.
    PV_OPTIONS_LOG_IN("operator ()", Warning, "Failed to detect is main module up to date: " << error.what());
  } catch (...) {
    PV_OPTIONS_LOG_IN("operator ()", Warning, "Failed to detect is main module up to date: Unknown Error!");
  }
}

void OptionsImpl::StartMainModuleUpToDateCheck() {
  if (!mainModuleUpToDate.load()) return;
  std::lock_guard lock(upToDateThreadMutex);
  // A finished but not yet joined thread is still joinable, so no second check starts until
  // IsMainModuleUpToDate has joined the first.
  if (upToDateThread && upToDateThread->joinable()) return;
  upToDateThread = std::make_unique<std::thread>([this] { CheckMainModuleUpToDate(); });
}

bool OptionsImpl::IsMainModuleUpToDate() {
  {
    std::lock_guard lock(upToDateThreadMutex);
    // Blocks until a running check ends; without a started check it returns the current flag, true
    // initially.
    if (upToDateThread && upToDateThread->joinable()) upToDateThread->join();
  }
  return mainModuleUpToDate.load();
}

std::uint32_t OptionsImpl::GetOutOfDateModules(std::uint32_t mask, bool showErrorPopup, bool useLocalPackages,
                                               Version* newestVersion, bool force) {
  // Acquire pairs with the release store below, so a cached outOfDateModules is fully visible.
  if (g_outOfDateComputed.load(std::memory_order_acquire) && !force) return outOfDateModules;
  try {
    PV_OPTIONS_LOG(Debug, "Installed app version: " << installedAppVersion.ToString());
    const http::ContentInfo remote = RemoteContentInfo();
    PV_OPTIONS_LOG(Debug, "Remote module: " << remote.fileName);
    const std::u16string remoteText = pv::platform::ToUtf16(remote.fileName);

    std::u16string newest;
    // The remote file name is used directly only when local packages are neither requested nor
    // preferred by the settings.
    if (!useLocalPackages && !PrefersFileSystem()) {
      newest = remoteText;
    } else {
      newest = MaxLocalPackageVersion();
      const Version local = Version::Parse(newest);
      PV_OPTIONS_LOG(Debug, "Max installed msi version: " << local.ToString());
      if (local < installedAppVersion || !IsMainModuleUpToDate()) newest = remoteText;
      // In update modes a remote version that parses and is newer than the local one is preferred.
      if (extraMode == Update || extraMode == ExtraAutoUpdate) {
        Version offered;
        if (ParseVersion(remoteText, offered) && local < offered) newest = remoteText;
      }
    }

    std::uint32_t result = 0;
    for (const auto& module : kModuleCatalogue) {
      // An empty newest version flags no module; each masked module is compared under both upgrade
      // codes.
      if ((mask & module.flag) == 0 || newest.empty()) continue;
      if (!IsNewerThanInstalled(newest, std::u16string(module.upgradeCodeX86)) &&
          !IsNewerThanInstalled(newest, std::u16string(module.upgradeCodeX64))) {
        continue;
      }
      result |= module.flag;
      // Filled only when the caller passes a default version, so the first flagged module decides
      // it.
      if (newestVersion != nullptr && *newestVersion == Version{}) ParseVersion(newest, *newestVersion);
    }
    outOfDateModules = result;
    g_outOfDateComputed.store(true, std::memory_order_release);
    return result;
  } catch (const http::rest_error& error) {
    PV_OPTIONS_LOG(Warning, "Failed to get out of date modules: " << error.what());
    const auto& popup = Services().showFatalErrorPopup;
    // The popup shows only when asked for and a handler is registered; outOfDateModules and the
    // computed flag stay unchanged, so the next call tries again.
    if (showErrorPopup && popup) popup(error.code(), error.what());
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG(Warning, "Failed to get out of date modules: " << error.what());
  }
  return kModulesCheckFailed;
}

}  // namespace ZundInstaller::Options
