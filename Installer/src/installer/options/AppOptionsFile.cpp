// The application options file, the install folder and the peer-verification switch:
// the settings the installer keeps outside its own signed configuration.

#include "Installer/src/installer/options/AppOptionsFile.h"

#include <fstream>
#include <iterator>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/catalogue/product.h"
#include "Installer/src/installer/folders/OptionsLog.h"
#include "Installer/src/installer/folders/PathJoin.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/folders/SystemFolders.h"
#include "Installer/src/installer/msi/msi_product.h"
#include "Installer/src/installer/options/OptionsImpl.h"
#include "Installer/src/installer/startup/command_line.h"
#include "Support/src/utilities-lib/proc_util.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/include/userenv.h"

namespace ZundInstaller::Options {

namespace {

constexpr std::u16string_view kAppDataPrefix = u"APPDATA=";

// APPDATA of a fresh environment block made for the process's own user; "" when the
// block cannot be made or has no such entry.
std::u16string ProfileAppData() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token)) return {};
  void* block = nullptr;
  // FALSE builds the block from the user's profile alone, without the inherited variables; the
  // token is closed as soon as the block exists.
  const bool made = CreateEnvironmentBlock(&block, token, FALSE);
  CloseHandle(token);
  if (!made) return {};
  std::u16string folder;
  // Entries are NUL-terminated and the block ends with an empty one. For "A=1\0APPDATA=C:\\D\0\0"
  // the pointer moves 4 past "A=1" and the second entry yields "C:\\D".
  for (const char16_t* entry = static_cast<const char16_t*>(block); *entry != u'\0';) {
    const std::u16string_view text(entry);
    if (text.substr(0, kAppDataPrefix.size()) == kAppDataPrefix) {
      folder = std::u16string(text.substr(kAppDataPrefix.size()));
      break;
    }
    entry += text.size() + 1;
  }
  DestroyEnvironmentBlock(block);
  return folder;
}

// Puts a carriage return before every line feed, "a\nb" becoming "a\r\nb"; dump escapes line feeds
// inside strings, so only its own line breaks change.
std::string WithCrLf(const std::string& text) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

std::u16string DefaultInstallFolder() {
  std::u16string programFiles = GetSpecialFolderPath(CSIDL_PROGRAM_FILES);
  // A 32-bit process on 64-bit Windows is given the 32-bit folder; the product goes to
  // the 64-bit one.
  const std::u16string x86 = u"Program Files (x86)";
  if (const auto at = programFiles.find(x86); at != std::u16string::npos) {
    programFiles.replace(at, x86.size(), u"Program Files");
  }
  return programFiles + u"\\" + std::u16string(kProductName);
}

}  // namespace

std::u16string GetAppOptionsFilePath() {
  const CommandLine& commandLine = CommandLine::Instance();
  std::u16string appData;
  // These two launches read APPDATA from a freshly built profile environment instead of the
  // inherited one; an empty result falls back to the shell's application data folder.
  if (commandLine.HasSwitch(u"-Embedding") || commandLine.HasSwitch(u"/update")) appData = ProfileAppData();
  if (appData.empty()) appData = GetSpecialFolderPath(CSIDL_APPDATA);
  return JoinPath(JoinPath(JoinPath(appData, kProductName), u"settings"), u"app_options.json");
}

AppSettings::AppSettings() {
  try {
    const std::u16string path = GetAppOptionsFilePath();
    if (!PathExists(path)) return;
    std::ifstream file(FileSystemPath(path), std::ios::binary);
    if (!file.good()) return;
    value_ = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN("AppSettings", Error, error.what());
    value_ = nullptr;
  }
}

void WriteAppOptionsFile(const nlohmann::json& document) {
  try {
    const std::u16string path = GetAppOptionsFilePath();
    const std::u16string folder = path.substr(0, path.find_last_of(u'\\'));
    if (!PathExists(folder)) {
      try {
        // A failed creation is only logged; the check below then skips the write silently when the
        // folder still does not exist.
        CreateFolders(folder);
      } catch (const std::exception& error) {
        PV_OPTIONS_LOG_IN("SaveAppSettingsToFile", Error, error.what());
      }
    }
    if (!PathExists(folder)) return;
    // ensure_ascii false keeps non-ASCII text as UTF-8; a string that is not valid UTF-8 makes
    // dump raise, which is logged and leaves the old file untouched.
    const std::string text = document.dump(4, ' ', false);
    if (text.empty()) return;
    // binary stops the stream doubling the carriage returns WithCrLf added; trunc drops the old
    // content.
    std::ofstream file(FileSystemPath(path), std::ios::binary | std::ios::trunc);
    if (!file.good()) return;
    file << WithCrLf(text);
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN("SaveAppSettingsToFile", Error, error.what());
  }
}

bool IsVerifyPeerEnabled() {
  // Starts at 1, so a missing value keeps verification on; only a stored 0 or a negative number
  // turns it off.
  int value = 1;
  const auto view = IsWow64() ? WinCommon::Registry::View64 : WinCommon::Registry::View32;
  const std::u16string key = GetSoftwareRegistryPath() + u"\\settings";
  RegistryWrapper::LoadIntEx(HKEY_LOCAL_MACHINE, key.c_str(), u"Verify Peer", value, view);
  return value > 0;
}

void OptionsImpl::SaveAppSettingsToFile() { WriteAppOptionsFile(appOptions); }

void OptionsImpl::RemovePreviousVersionFromAppSettings() {
  // appOptions is replaced by the file's current content, dropping unsaved changes; a missing or
  // unreadable file gives null and nothing is written.
  appOptions = std::move(AppSettings().Value());
  if (!appOptions.is_object()) return;
  const auto general = appOptions.find("General");
  if (general == appOptions.end() || !general->is_object() || !general->contains("Application previous version")) {
    return;
  }
  // The file is rewritten only when the key exists; other members of General and the rest of the
  // document are kept.
  nlohmann::json copy = *general;
  copy.erase("Application previous version");
  appOptions["General"] = std::move(copy);
  SaveAppSettingsToFile();
}

void OptionsImpl::SetInstallFolder(const std::u16string& path) {
  installFolder = path;
  // Erasing first makes the emplace store the new path even when the key existed; the registry
  // copy is what SetDefaultInstallFolder reads back on a later run.
  commonMsiProperties.erase(u"INSTALL_FOLDER");
  commonMsiProperties.emplace(u"INSTALL_FOLDER", path);
  RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, GetInstallationRegistryKey(), u"INSTALL_FOLDER", path);
}

void OptionsImpl::SetDefaultInstallFolder() {
  commonMsiProperties.clear();
  const ModuleInfo& main = ModuleCatalogueAt(Main);
  const bool installed =
      IsProductInstalled(std::u16string(main.upgradeCodeX64)) || IsProductInstalled(std::u16string(main.upgradeCodeX86));
  if (!installed) {
    SetInstallFolder(DefaultInstallFolder());
  } else if (RegistryWrapper::ValueExist(HKEY_LOCAL_MACHINE, GetInstallationRegistryKey(), u"INSTALL_FOLDER")) {
    std::u16string stored;
    RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, GetInstallationRegistryKey(), u"INSTALL_FOLDER", stored);
    // A stored folder is reused only while it exists on disk, with a trailing backslash and no
    // registry write; every other case stores the default folder in memory and the registry.
    if (!stored.empty() && PathExists(stored)) {
      installFolder = stored + u"\\";
    } else {
      SetInstallFolder(DefaultInstallFolder());
    }
  } else {
    SetInstallFolder(DefaultInstallFolder());
  }
  commonMsiProperties.emplace(u"INSTALL_FOLDER", installFolder);
  // ARPSYSTEMCOMPONENT=1 is the Windows Installer property that hides the product from the
  // installed programs list.
  commonMsiProperties.emplace(u"ARPSYSTEMCOMPONENT", u"1");
}

void OptionsImpl::LoadProxy() {
  try {
    appOptions = std::move(AppSettings().Value());
    // On a null document operator[] makes an object with a null Proxy member; on an array or
    // scalar it raises and nothing is loaded.
    const nlohmann::json stored = appOptions["Proxy"];
    auto& record = *GetProxyInfo();
    // The switches change only when present, while the text fields are always reset, to "" when
    // missing; a member of the wrong type raises and leaves the later fields unchanged.
    if (stored.is_object() && stored.contains("Use Proxy Server")) {
      record.useProxy = stored.at("Use Proxy Server").get<bool>();
    }
    if (stored.is_object() && stored.contains("Proxy Server Requires Authentification")) {
      record.requiresAuthentication = stored.at("Proxy Server Requires Authentification").get<bool>();
    }
    const auto text = [&](const char* name, std::string& field) {
      field = stored.is_object() && stored.contains(name) ? stored.at(name).get<std::string>() : std::string();
    };
    text("ip", record.server);
    text("port", record.port);
    text("user", record.user);
    text("pass", record.password);
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN("LoadProxy", Error, error.what());
  }
}

void OptionsImpl::SaveProxy() {
  try {
    // Unknown members of the stored entry survive; a null Proxy becomes an object, one of another
    // type raises and the file is not written.
    nlohmann::json stored = appOptions["Proxy"];
    const auto record = GetProxyInfo();
    stored["Use Proxy Server"] = record->useProxy;
    stored["Proxy Server Requires Authentification"] = record->requiresAuthentication;
    stored["ip"] = record->server;
    stored["port"] = record->port;
    stored["user"] = record->user;
    stored["pass"] = record->password;
    appOptions["Proxy"] = std::move(stored);
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN("SaveProxy", Error, error.what());
    return;
  }
  SaveAppSettingsToFile();
}

}  // namespace ZundInstaller::Options
