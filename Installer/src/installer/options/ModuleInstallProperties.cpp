// The MSI properties of one module install, with the main module's "ADDLOCAL" feature
// list: a feature is listed when the user chose it, the machine offers it and the
// package has it.

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/msi/msi_database.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/OptionsImpl.h"
#include "Support/src/utilities-lib/wow64.h"

namespace ZundInstaller::Options {

namespace {

// The package has a Feature row of exactly this name; any failure counts as no.
bool PackageHasFeature(const std::u16string& feature, const std::u16string& packagePath) {
  // The package is opened and closed on every query, so each feature checked costs one open.
  MsiDatabase database;
  if (!database.Open(packagePath)) return false;
  const bool has = database.HasFeature(feature);
  database.Close();
  return has;
}

// bit picks the add-in from the chosen and available features, and bit64 is also required in
// create availability for the native entry of the WOW64 pass. name is the native feature and
// name32 its _x86 counterpart.
struct OfficeAddin {
  std::uint32_t bit;
  std::uint32_t bit64;
  const char16_t* name;
  const char16_t* name32;
};

constexpr OfficeAddin kOfficeAddins[] = {
    {FeatureBits::WordAddIn, 0x100, u"word_feature", u"word_feature_x86"},
    {FeatureBits::ExcelAddIn, 0x200, u"excel_feature", u"excel_feature_x86"},
    {FeatureBits::PowerPointAddIn, 0x400, u"powerpoint_feature", u"powerpoint_feature_x86"},
    {FeatureBits::PublisherAddIn, 0x800, u"publisher_feature", u"publisher_feature_x86"},
    {FeatureBits::OutlookAddIn, 0x1000, u"outlook_feature", u"outlook_feature_x86"},
};

}  // namespace

PropertyMap OptionsImpl::GetMsiProperties(const std::u16string& moduleId, const std::u16string& packagePath) {
  using namespace FeatureBits;
  PropertyMap result = commonMsiProperties;
  if (!moduleProperties.empty()) {
    const auto own = moduleProperties.find(moduleId);
    if (own != moduleProperties.end()) result.insert(own->second.begin(), own->second.end());
  }
  const std::u16string mainId(ModuleCatalogueAt(Main).id);
  // Modules other than the main one get no ADDLOCAL list.
  if (moduleId != mainId) return result;

  const bool w64 = IsWow64();
  // operator[] inserts 0 when the main module has no entry, meaning no features are chosen.
  const std::uint32_t chosen = moduleFeatures[mainId];
  {
    // Joined under the thread's mutex so that availability is read only after the report thread
    // has finished.
    std::lock_guard lock(featuresReportThreadMutex);
    if (featuresReportThread && featuresReportThread->joinable()) featuresReportThread->join();
  }
  const std::uint32_t mainAvail = GetAvailableFeaturesOfMainModule();
  const std::uint32_t createAvail = GetAvailableFeaturesOfCreateModule();

  std::u16string list;
  const auto has = [&](const char16_t* name) { return PackageHasFeature(name, packagePath); };
  const auto add = [&](const char16_t* name) {
    list += name;
    list += u',';
  };
  const auto addIfPackaged = [&](const char16_t* name) {
    if (has(name)) add(name);
  };

  if ((chosen & InternetExplorer) != 0) addIfPackaged(w64 ? u"viewer_ie_feature_x86" : u"viewer_ie_feature");
  // Keyed on main-module availability, not on the user's choice. Under WOW64 the native viewer is
  // used only when 0x2000 is available and the package has it; otherwise both x86 features are
  // tried.
  if ((mainAvail & Firefox) != 0) {
    if (!w64) {
      addIfPackaged(u"viewer_firefox_feature");
    } else if ((mainAvail & 0x2000) != 0 && has(u"viewer_firefox_feature")) {
      add(u"viewer_firefox_feature");
    } else {
      addIfPackaged(u"browsers_previewers_feature_x86");
      addIfPackaged(u"viewer_firefox_feature_x86");
    }
  }
  if ((chosen & ExplorerPreview) != 0) {
    if (w64 && (createAvail & OutlookAddIn) != 0) addIfPackaged(u"viewer_preview_handler_feature_x86");
    addIfPackaged(u"viewer_preview_handler_feature");
  }
  if ((chosen & ContextMenu) != 0) addIfPackaged(u"context_menu_feature");
  if ((chosen & Thumbnails) != 0) addIfPackaged(u"viewer_thumbnail_handler_feature");
  if ((chosen & Convert) != 0) addIfPackaged(u"convert_feature");
  if ((chosen & Create) != 0) addIfPackaged(u"create_feature");
  // Always listed, without checking the package.
  list += u"product_feature";
  list += u',';

  // An add-in needs to be both chosen and available. For example, chosen Word|Excel with only Word
  // available keeps Word alone.
  const std::uint32_t office = createAvail & chosen;
  if ((office & OfficeAddIns) != 0 && has(u"msoffice_feature")) {
    add(u"msoffice_feature");
    for (const auto& addin : kOfficeAddins) {
      if ((office & addin.bit) != 0) addIfPackaged(addin.name);
    }
  }
  add(u"browsers_feature");
  if ((chosen & InternetExplorer) != 0) addIfPackaged(u"ie_feature");
  // The WOW64 pass repeats the native Office entries, this time requiring each add-in's bit64 in
  // create availability, then adds the x86 counterparts.
  if (w64) {
    if ((office & OfficeAddIns) != 0 && has(u"msoffice_feature")) {
      add(u"msoffice_feature");
      for (const auto& addin : kOfficeAddins) {
        if ((chosen & addin.bit) != 0 && (createAvail & addin.bit64) != 0) addIfPackaged(addin.name);
      }
    }
    add(u"feature_x86");
    if ((office & OfficeAddIns) != 0 && has(u"msoffice_feature_x86")) {
      add(u"msoffice_feature_x86");
      for (const auto& addin : kOfficeAddins) {
        if ((office & addin.bit) != 0) addIfPackaged(addin.name32);
      }
    }
    add(u"browsers_feature_x86");
    if ((chosen & InternetExplorer) != 0) addIfPackaged(u"ie_feature_x86");
  }
  if ((chosen & (Firefox | FirefoxViewer)) != 0) {
    if ((createAvail & (0x2000 | Firefox)) != 0) addIfPackaged(u"firefox_feature");
    if ((createAvail & Firefox) != 0) addIfPackaged(u"firefox_feature_x86");
  }
  // Every earlier entry ends with a comma and this one does not, so the list never ends in a
  // comma. With nothing chosen on a 32-bit system it reads
  // "product_feature,browsers_feature,plugin_feature".
  list += u"plugin_feature";

  result.emplace(u"ADDLOCAL", list);
  // Requires all three: the main module up to date, a mode other than Update or auto-update, and
  // the SetAsDefault option.
  if (IsMainModuleUpToDate() && extraMode != Update && extraMode != ExtraAutoUpdate &&
      (installOptions & SetAsDefault) != 0) {
    result.emplace(u"SET_AS_DEFAULT_APPLICATION", u"1");
  }
  if (InstallerSettingsImpl::Instance().IsBusinessModelB2B()) result.emplace(u"ENABLE_BUSINESS", u"1");
  return result;
}

}  // namespace ZundInstaller::Options
