// What the user chose, as display names, as one text and as the statistics' option
// items.

#include <mutex>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/OptionsImpl.h"
#include "platform/machine/text.h"

namespace ZundInstaller::Options {

namespace {

// Set by the first StartChosenFeaturesReport call before the mode test, so one report at most per
// process, and none if the first call comes in another mode.
std::atomic<bool> g_reportStarted{false};

enum OptionItemKind : int { InstallOptionItem = 0, MsiFeatureItem = 1, MsiPropertyItem = 2 };

// Items are dropped silently when no statistics implementation is plugged in.
void AddOptionItem(int kind, const std::string& name, const std::string& value) {
  const auto& statistics = Services().statistics;
  if (statistics.addOptionItemInfo) statistics.addOptionItemInfo(kind, name, value);
}

struct FeatureName {
  std::uint32_t chosen;       // every bit must be chosen
  std::uint32_t mainAvail;    // one of these must be offered by the main mask (0: no test)
  std::uint32_t createAvail;  // one of these must be offered by the create mask (0: no test)
  const char16_t* name;
};

constexpr std::uint32_t kCreate = FeatureBits::Create;
constexpr std::uint32_t kBrowsers = kCreate | FeatureBits::BrowserAddIns;
constexpr std::uint32_t kOffice = kCreate | FeatureBits::OfficeAddIns;

// Example: "Previewer Firefox" needs 0x40 chosen and 0x40 or 0x2000 in the create mask; a 0 in
// either availability column skips that test.
constexpr FeatureName kFeatureNames[] = {
    {0x1, 0, 0, u"Previewer Word"},
    {0x2, 0, 0, u"Previewer Excel"},
    {0x4, 0, 0, u"Previewer PowerPoint"},
    {0x8, 0, 0, u"Previewer Publisher"},
    {0x20, 0, 0, u"Previewer Ie"},
    {0x40, 0, 0x40 | 0x2000, u"Previewer Firefox"},
    {0x80, 0, 0, u"Previewer Shell"},
    {0x4000, 0, 0, u"Shell Context Menu"},
    {0x8000, 0, 0, u"Shell Thumbnail"},
    {0x400000, 0, 0, u"Convert Module"},
    {kCreate, 0, 0, u"Create Module"},
    {kBrowsers, 0, 0, u"Browsers Integration"},
    {kBrowsers | 0x20, 0, 0, u"Vivizir Ie"},
    {kBrowsers | 0x40, 0x40 | 0x2000, 0, u"Vivizir Firefox"},
    // Stands for the Office add-ins as a whole.
    {kOffice, 0, 0, u"Microsoft Word"},
    {kOffice | 0x1, 0, 0x1 | 0x100, u"Vivizir Word"},
    {kOffice | 0x2, 0, 0x2 | 0x200, u"Vivizir Excel"},
    {kOffice | 0x4, 0, 0x4 | 0x400, u"Vivizir PowerPoint"},
    {kOffice | 0x8, 0, 0x8 | 0x800, u"Vivizir Publisher"},
    {kOffice | 0x10, 0, 0x10 | 0x1000, u"Vivizir Outlook"},
};

}  // namespace

std::set<std::u16string> OptionsImpl::GetChosenFeatureNames() {
  std::set<std::u16string> names = GetModuleDisplayNames(chosenModules);
  // The masks are taken once per process, on the first use of the table.
  static std::once_flag taken;
  // Shared by every OptionsImpl, so the masks are those of whichever object calls first.
  static std::uint32_t mainAvail = 0;
  static std::uint32_t createAvail = 0;
  std::call_once(taken, [this] {
    mainAvail = GetAvailableFeaturesOfMainModule();
    createAvail = GetAvailableFeaturesOfCreateModule();
  });
  // operator[] adds a zero mask for the main module when none is recorded, which yields only the
  // module names.
  const std::uint32_t chosen = moduleFeatures[std::u16string(ModuleCatalogueAt(Main).id)];
  for (const auto& entry : kFeatureNames) {
    if ((chosen & entry.chosen) != entry.chosen) continue;
    if (entry.mainAvail != 0 && (mainAvail & entry.mainAvail) == 0) continue;
    if (entry.createAvail != 0 && (createAvail & entry.createAvail) == 0) continue;
    names.insert(entry.name);
  }
  return names;
}

std::u16string OptionsImpl::GetChosenFeaturesText() {
  std::u16string text;
  // The set's order makes names alphabetical, each followed by ";"; then every property whose
  // value is "1" follows. Example: {"Create Module", "Previewer Ie"} and X=1 give "Create
  // Module;Previewer Ie;X;".
  for (const auto& name : GetChosenFeatureNames()) {
    if (!name.empty()) text += name + u";";
  }
  for (const auto& [module, properties] : moduleProperties) {
    for (const auto& [name, value] : properties) {
      if (value == u"1") text += name + u";";
    }
  }
  return text;
}

void OptionsImpl::StartChosenFeaturesReport() {
  if (g_reportStarted.exchange(true)) return;
  if (extraMode != ExtraNone && extraMode != ExtraModify && extraMode != ExtraInstallation) return;
  std::lock_guard lock(featuresReportThreadMutex);
  if (featuresReportThread && featuresReportThread->joinable()) return;
  // The properties are copied so the thread does not race later changes to moduleProperties; this
  // is captured, so the object must outlive the thread.
  featuresReportThread = std::make_unique<std::thread>([this, properties = moduleProperties] {
    const auto& statistics = Services().statistics;
    // Old option items are cleared only when the statistics report being initialised; an unset
    // facade just skips this.
    if (statistics.isInitialized && statistics.isInitialized() && statistics.clearOptionItems) {
      statistics.clearOptionItems();
    }
    for (const auto& name : GetChosenFeatureNames()) AddOptionItem(MsiFeatureItem, pv::platform::ToUtf8(name), "");
    for (const auto& [module, map] : properties) {
      for (const auto& [name, value] : map) {
        if (name == u"INSTALLLEVEL" || name == u"ENABLE_FIREFOX_PREVIEW") continue;
        AddOptionItem(MsiPropertyItem, pv::platform::ToUtf8(name), pv::platform::ToUtf8(value));
      }
    }
    // ENABLE_BUSINESS comes from the settings' business model rather than from moduleProperties.
    AddOptionItem(MsiPropertyItem, "ENABLE_BUSINESS", InstallerSettingsImpl::Instance().IsBusinessModelB2B() ? "1" : "0");
    // Bits 2, 4, ... 1024 make ten install-option items, each "1" or "0"; bit 1 is not reported.
    for (std::uint32_t option = 2; option <= 1024; option <<= 1) {
      AddOptionItem(InstallOptionItem, GetInstallOptionName(option), (installOptions & option) != 0 ? "1" : "0");
    }
  });
}

}  // namespace ZundInstaller::Options
