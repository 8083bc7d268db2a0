/*
 * Writes the installer's embedded settings document beside the executable for inspection, then
 * hands the path to an opener. The document's signatures and installer part are checked only to
 * produce log lines. The text is then re-printed through an insertion-ordered parse. Nested try
 * blocks split failures: a failure while checking or re-printing leaves the raw resource text to
 * be written. A failure while writing is logged as an error and ends the call.
 */
#include "Installer/src/installer/settings/SettingsExtraction.h"

#include <exception>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/ExecutableFolder.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonNesting.h"
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"
#include "Installer/src/installer/settings/ResourceReader.h"
#include "Installer/src/installer/settings/WindowsFilePath.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/include/shlwapi.h"

namespace ZundInstaller {

void OpenWithShell(const std::u16string& path) {
  ShellExecuteW(nullptr, u"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ExtractJsonSettings(const FileOpener& open) {
  const std::u16string folder = RunningExecutableFolder();
  if (folder.empty()) {
    PV_LOG(Installer, Error, "Failed to get installer location!");
    return;
  }
  // A null module name gives the running executable's own module.
  std::string settings = GetSettingsResource(GetModuleHandleW(nullptr));
  if (settings.empty()) {
    PV_LOG(Installer, Error, "installer app config is empty!");
    return;
  }
  try {
    try {
      // A key that fails to decode lands in the inner catch, so the raw text is still written.
      const std::string immutableKey = Base64Decode(Keys::SettingsImmutableKey);
      const std::string documentKey = Base64Decode(Keys::SettingsDocumentKey);
      const auto document = nlohmann::json::parse(settings);
      CheckJsonNesting(document);
      JsonSettingsManagerImpl store;
      if (!store.VerifyAll(document, immutableKey, documentKey)) {
        PV_LOG(Installer, Warning, "Failed to check app config signature!");
      } else if (!store.ValidateInstallerSettings(document)) {
        PV_LOG(Installer, Warning, "Failed to check if app config valied!");
      }

      // Re-printed with tabs, members in document order, signatures kept.
      const auto ordered = nlohmann::ordered_json::parse(settings);
      // Read outside the log statement, which would swallow the error of a missing id.
      const std::string& configId =
          ordered.at("applicationSettings").at("immutable").at("configId").get_ref<const std::string&>();
      PV_LOG(Installer, Debug, "app config id:" << configId);
      // One tab per nesting level. ensure_ascii false keeps UTF-8 as it is, and strict makes
      // invalid UTF-8 throw. settings changes only after dump succeeds.
      settings = ordered.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::strict);
    } catch (const std::exception& error) {
      // The resource is still written out, unchanged, so that it can be inspected.
      PV_LOG(Installer, Warning, error.what());
    }

    const std::u16string path = folder + u"\\app-config.json";
    // Removes an existing file first; whether the delete succeeded is not checked.
    if (PathFileExistsW(path.c_str())) DeleteFileW(path.c_str());
    PV_LOG(Installer, Debug, "saving app config to " << path);
    // Binary mode writes the text without newline translation.
    std::ofstream file(StreamPath(path), std::ios::binary | std::ios::trunc);
    if (!file.good()) return;
    file << settings;
    file.close();
    PV_LOG(Installer, Debug, "opening " << path);
    // An empty opener writes the file without opening it.
    if (open) open(path);
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
  } catch (...) {
    PV_LOG(Installer, Error, "Unknown error!");
  }
}

}  // namespace ZundInstaller
