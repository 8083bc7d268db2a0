// The settings document and the command-line switches as option bits, MSI properties
// and feature bits, and the drive choices kept in the registry between installations.

#include <array>
#include <map>
#include <mutex>
#include <utility>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/folders/DriveSettings.h"
#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/msi/msi_product.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/SettingsLookup.h"
#include "Installer/src/installer/startup/command_line.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

using Settings::IsOne;
using Settings::IsZero;
using Settings::Json;
using Settings::Member;

namespace {

// Registry key under which the drive values are read and written.
constexpr char16_t kDrivesKey[] = u"Drives";

std::u16string MainId() { return std::u16string(ModuleCatalogueAt(Main).id); }

// MSI property values are the strings "1" and "0".
const char16_t* OnOff(bool on) { return on ? u"1" : u"0"; }

// A switch flag (0, 1, 2, or -1 when absent) applied to a bit: 0 clears, 1 and 2 set.
void ApplyFlag(int flag, std::uint32_t& bits, std::uint32_t bit) {
  // Absent switches (-1) and any other values leave the bit unchanged.
  if (flag == 0) bits &= ~bit;
  if (flag == 1 || flag == 2) bits |= bit;
}

void RemoveRetired(PropertyMap& properties) {
  // Applied to each property map built here before it is handed out.
  for (const auto& name : GetRetiredMsiProperties()) properties.erase(name);
}

// The registry value of each drive property.
struct DriveValue {
  const char16_t* value;
  const char16_t* property;
};
// Used in both directions: registry name to MSI property in DrivePropertyOf, and property to
// registry name in SaveDriveSettings.
constexpr std::array<DriveValue, 11> kDriveValues = {{
    {u"drives", u"ENABLE_DRIVES"},
    {u"onedrive", u"ENABLE_ONE_DRIVE"},
    {u"dropbox", u"ENABLE_DROPBOX_DRIVE"},
    {u"box", u"ENABLE_BOX_DRIVE"},
    {u"googledrive", u"ENABLE_GOOGLE_DRIVE"},
    {u"sharepoint", u"ENABLE_SHAREPOINT_DRIVE"},
    {u"send", u"ENABLE_SEND_FILE"},
    {u"evernote", u"ENABLE_EVERNOTE"},
    {u"email", u"ENABLE_EMAIL_FILE"},
    {u"connects", u"ENABLE_CONNECTS"},
    {u"onenote", u"ENABLE_ONE_NOTE"},
}};

const char16_t* DrivePropertyOf(std::u16string_view value) {
  for (const auto& entry : kDriveValues) {
    if (value == entry.value) return entry.property;
  }
  // Unknown names give nullptr.
  return nullptr;
}

}  // namespace

// Each bit is set only when its member is the integer 1, so missing sections give no bits.
std::uint32_t InstallerSettingsImpl::GetApplicationOptions() {
  std::uint32_t options = 0;
  const Json& installer = Member(settings_, "installerSettings");
  const Json& changeable = Member(settings_, {"applicationSettings", "mutable"});
  const auto set = [&](const Json& member, std::uint32_t bit) {
    if (IsOne(member)) options |= bit;
  };
  set(Member(installer, "setApplicationAsDefault"), SetAsDefault);
  set(Member(installer, {"shortcut", "desktop"}), DesktopShortcut);
  set(Member(installer, {"shortcut", "quickLaunch"}), QuickLaunchShortcut);
  set(Member(changeable, {"updates", "notification"}), UpdateNotifications);
  set(Member(installer, "runApplication"), RunAfterInstall);
  set(Member(changeable, "miniMessenger"), MiniMessenger);
  set(Member(changeable, "hibernateOnClose"), HibernateOnClose);
  // Inverted: the bit is set only when the member is explicitly 0, so an absent member keeps the
  // notification system on.
  if (IsZero(Member(changeable, "notificationSystem"))) options |= NotificationSystemOff;
  set(Member(changeable, "appTrack"), AppTrack);
  set(Member(changeable, {"updates", "check"}), CheckUpdates);
  return options;
}

std::uint32_t InstallerSettingsImpl::GetModules() {
  std::uint32_t modules = 0;
  const Json& chosen = Member(settings_, {"installerSettings", "installComponents", "modules"});
  // Only these four ids are read; any other module in the settings is ignored.
  for (const char* id : {"edit", "main", "ocr", "ocr-tess"}) {
    if (IsOne(Member(chosen, id))) modules |= GetModuleFlagById(pv::platform::ToUtf16(id));
  }
  return modules;
}

PropertyMap InstallerSettingsImpl::GetMsiProperties() {
  bool checkUpdates = true;
  try {
    const Json& updates = Member(settings_, {"applicationSettings", "mutable", "updates"});
    // Check updates is turned off only when "updates" is an object holding a "check" that is not
    // the integer 1, e.g. true or 0; a type error while looking it up keeps it on.
    if (updates.is_object() && updates.contains("check") && !IsOne(Member(updates, "check"))) checkUpdates = false;
  } catch (const std::exception&) {
    checkUpdates = true;
  }
  const bool b2b = IsBusinessModelB2B();

  // The table is built on the first call and then kept: the check-updates and B2B values of that
  // first call persist, and each later call edits the same table, so changes from earlier calls
  // remain.
  static std::mutex mutex;
  static PropertyMap table;
  static bool built = false;
  std::lock_guard lock(mutex);
  if (!built) {
    table = {
        {u"ENABLE_DRIVES", u"1"},
        {u"ENABLE_ONE_DRIVE", u"1"},
        {u"ENABLE_DROPBOX_DRIVE", u"1"},
        {u"ENABLE_BOX_DRIVE", u"1"},
        {u"ENABLE_GOOGLE_DRIVE", u"1"},
        {u"ENABLE_CONNECTS", u"1"},
        {u"ENABLE_SHAREPOINT_DRIVE", u"1"},
        {u"ENABLE_SEND_FILE", u"1"},
        {u"ENABLE_EVERNOTE", u"1"},
        {u"ENABLE_EMAIL_FILE", u"1"},
        {u"ENABLE_ONE_NOTE", u"1"},
        {u"ENABLE_CHECK_UPDATES", OnOff(checkUpdates)},
        {u"ENABLE_IE_PREVIEW", OnOff(!b2b)},
        {u"ENABLE_SHELL_PREVIEW", u"1"},
        {u"ENABLE_FIREFOX_PREVIEW", u"0"},
        {u"ENABLE_CONTEXT_MENU_EXTENSION", u"1"},
        {u"INSTALLLEVEL", u"2"},
        {u"ENABLE_SHELL_THUMBNAIL", u"1"},
        {u"REMOVE_APP_CONFIG", u"0"},
    };
    built = true;
  }
  // The optional overrides apply only when they have a value.
  if (browsersAddOns_) table[u"ENABLE_IE_PREVIEW"] = OnOff(*browsersAddOns_);
  if (explorerPreview_) table[u"ENABLE_SHELL_PREVIEW"] = OnOff(*explorerPreview_);

  const Json& features = Member(settings_, {"installerSettings", "installComponents", "features"});
  if (!features.is_null()) {
    using Group = std::pair<const char*, std::vector<const char16_t*>>;
    const std::array<Group, 3> groups = {{
        {"drives", {u"ENABLE_ONE_DRIVE", u"ENABLE_DROPBOX_DRIVE", u"ENABLE_BOX_DRIVE", u"ENABLE_GOOGLE_DRIVE"}},
        {"send", {u"ENABLE_EVERNOTE", u"ENABLE_SEND_FILE", u"ENABLE_ONE_NOTE"}},
        {"sharepoint", {u"ENABLE_SHAREPOINT_DRIVE"}},
    }};
    for (const auto& [member, properties] : groups) {
      // A group changes only when its member exists; any value other than 1 turns the whole group
      // off. Example: "send": 0 sets ENABLE_EVERNOTE, ENABLE_SEND_FILE and ENABLE_ONE_NOTE to "0".
      if (!features.contains(member)) continue;
      const bool on = IsOne(Member(features, member));
      for (const auto* property : properties) table[property] = OnOff(on);
    }
  }
  RemoveRetired(table);
  return table;
}

ModuleFeatures InstallerSettingsImpl::GetModuleFeatures() {
  using namespace FeatureBits;
  const bool b2b = IsBusinessModelB2B();
  // Base set; Create is added regardless of any override, ExplorerPreview is dropped only when the
  // override is explicitly false.
  std::uint32_t bits = Convert | Thumbnails | ContextMenu | ExplorerPreview;
  if (explorerPreview_ && !*explorerPreview_) bits &= ~static_cast<std::uint32_t>(ExplorerPreview);
  bits |= Create;
  if (!b2b) bits |= InternetExplorer;
  if (browsersAddOns_) {
    if (*browsersAddOns_) {
      bits |= InternetExplorer;
    } else {
      bits &= ~static_cast<std::uint32_t>(InternetExplorer);
    }
  }
  const std::uint32_t browsers = BrowserAddIns | Firefox | InternetExplorer;
  const std::uint32_t office = OfficeAddIns | OfficeApplications;
  // With an Office override, Office bits follow it and browser bits need an explicit browser yes;
  // with only a browser override, Office bits follow the business model; with neither, non-B2B
  // gets Office, IE and Firefox. Example: B2B with no overrides ends without IE, Firefox or Office
  // bits.
  if (officeAddIns_) {
    if (browsersAddOns_ && *browsersAddOns_) bits |= browsers;
    if (*officeAddIns_) bits |= office;
  } else if (browsersAddOns_) {
    if (*browsersAddOns_) bits |= browsers;
    if (!b2b) bits |= office;
  } else if (!b2b) {
    bits |= office | InternetExplorer | Firefox;
  }
  return {{MainId(), bits}};
}

void InstallerSettingsImpl::ApplyOptionSwitches(std::uint32_t& options, ModuleProperties& /*properties*/) {
  static constexpr std::array<std::pair<const char16_t*, std::uint32_t>, 9> kSwitches = {{
      {u"/install_messenger", MiniMessenger},
      {u"/disable_notification_system", NotificationSystemOff},
      {u"/default_application", SetAsDefault},
      {u"/desktop_shortcut", DesktopShortcut},
      {u"/quick_launch_shortcut", QuickLaunchShortcut},
      {u"/run_application", RunAfterInstall},
      {u"/enable_update_notifications", UpdateNotifications},
      {u"/send_usage_info", AppTrack},
      {u"/hibernate_on_close", HibernateOnClose},
  }};
  for (const auto& [name, bit] : kSwitches) ApplyFlag(commandLine_.GetSwitchFlag(name), options, bit);
  // The thank-you switch goes into showFlags_ rather than the option bits.
  ApplyFlag(commandLine_.GetSwitchFlag(u"/show_thank_you"), showFlags_, ThankYouPage);
}

void InstallerSettingsImpl::ApplyDriveSwitches(ModuleProperties& properties) {
  PropertyMap main;
  // Works on a copy of the main module's properties, empty when there is none, and writes it back
  // at the end, creating the entry if needed.
  if (const auto found = properties.find(MainId()); found != properties.end()) main = found->second;
  static const std::map<std::u16string, std::u16string> kSwitches = {
      {u"ENABLE_DRIVES", u"/enable_drives"},
      {u"ENABLE_ONE_DRIVE", u"/enable_one_drive"},
      {u"ENABLE_DROPBOX_DRIVE", u"/enable_dropbox_drive"},
      {u"ENABLE_BOX_DRIVE", u"/enable_box_drive"},
      {u"ENABLE_GOOGLE_DRIVE", u"/enable_google_drive"},
      {u"ENABLE_SHAREPOINT_DRIVE", u"/enable_sharepoint_drive"},
      {u"ENABLE_SEND_FILE", u"/enable_send_file_to"},
      {u"ENABLE_EVERNOTE", u"/enable_evernote"},
      {u"ENABLE_CONNECTS", u"/enable_connects"},
      {u"ENABLE_ONE_NOTE", u"/enable_one_note"},
  };
  for (const auto& [property, name] : kSwitches) {
    // Only an explicit yes or no changes a drive property.
    const int flag = commandLine_.GetSwitchFlag(name);
    // Flag 2 is ignored here, unlike ApplyFlag.
    if (flag == 0 || flag == 1) main[property] = OnOff(flag == 1);
  }
  const auto off = [&](const char16_t* group, std::initializer_list<const char16_t*> members) {
    const auto found = main.find(group);
    // A group switched off forces its members off even when their own switches said yes. Example:
    // /enable_drives off with /enable_box_drive on leaves ENABLE_BOX_DRIVE "0".
    if (found == main.end() || found->second != u"0") return;
    for (const auto* member : members) main[member] = u"0";
  };
  off(u"ENABLE_DRIVES", {u"ENABLE_ONE_DRIVE", u"ENABLE_DROPBOX_DRIVE", u"ENABLE_BOX_DRIVE", u"ENABLE_GOOGLE_DRIVE"});
  off(u"ENABLE_CONNECTS", {u"ENABLE_SHAREPOINT_DRIVE", u"ENABLE_EVERNOTE", u"ENABLE_SEND_FILE", u"ENABLE_ONE_NOTE"});
  properties[MainId()] = std::move(main);
}

void InstallerSettingsImpl::ApplyIntegrationSwitches(ModuleFeatures& features) {
  using namespace FeatureBits;
  std::uint32_t bits = 0;
  // Starts from the main module's current bits, 0 when it has none.
  if (const auto found = features.find(MainId()); found != features.end()) bits = found->second;
  // Preview switches first, then creator switches: a bit named in both ends with the
  // creator switch. Each table in ascending order of the switch name.
  static constexpr std::array<std::pair<const char16_t*, std::uint32_t>, 13> kSwitches = {{
      {u"/firefox_preview_integration", Firefox},
      {u"/ie_preview_integration", InternetExplorer},
      {u"/shell_context_menu_integration", ContextMenu},
      {u"/shell_thumbnail_integration", Thumbnails},
      {u"/win_explorer_preview_integration", ExplorerPreview},
      {u"/firefox_creator_integration", Firefox},
      {u"/ie_creator_integration", InternetExplorer},
      {u"/ms_excel_creator_integration", ExcelAddIn},
      {u"/ms_outlook_creator_integration", OutlookAddIn},
      {u"/ms_powerpoint_creator_integration", PowerPointAddIn},
      {u"/ms_publisher_creator_integration", PublisherAddIn},
      {u"/ms_word_creator_integration", WordAddIn},
      {u"/shell_context_menu_integration", ContextMenu},
  }};
  for (const auto& [name, bit] : kSwitches) ApplyFlag(commandLine_.GetSwitchFlag(name), bits, bit);

  const int office = commandLine_.GetSwitchFlag(u"/enable_msoffice_features");
  // Turning Office off clears the add-in bit and all five application bits; turning it on adds
  // only OfficeAddIns, not the applications.
  if (office == 0) bits &= ~static_cast<std::uint32_t>(OfficeAddIns | OfficeApplications);
  if (office == 1 || office == 2) bits |= OfficeAddIns;
  const int browsers = commandLine_.GetSwitchFlag(u"/enable_browsers_features");
  // The browser switch works the same way: off clears IE and Firefox too, on adds only
  // BrowserAddIns.
  if (browsers == 0) bits &= ~static_cast<std::uint32_t>(BrowserAddIns | InternetExplorer | Firefox);
  if (browsers == 1 || browsers == 2) bits |= BrowserAddIns;
  features[MainId()] = bits;
}

void InstallerSettingsImpl::SetIntegrationProperties(PropertyMap& properties, std::uint32_t features) {
  using namespace FeatureBits;
  const ModuleInfo& main = ModuleCatalogueAt(Main);
  // Only when the main product is installed under either upgrade code; otherwise the properties
  // are left as they are.
  if (!IsProductInstalled(std::u16string(main.upgradeCodeX64)) &&
      !IsProductInstalled(std::u16string(main.upgradeCodeX86))) {
    return;
  }
  const auto has = [&](std::uint32_t bit) { return (features & bit) != 0; };
  properties[u"ENABLE_IE_PREVIEW"] = OnOff(has(InternetExplorer));
  // Firefox preview is on when either Firefox or FirefoxViewer is set.
  properties[u"ENABLE_FIREFOX_PREVIEW"] = OnOff(has(Firefox) || has(FirefoxViewer));
  properties[u"ENABLE_SHELL_PREVIEW"] = OnOff(has(ExplorerPreview));
  properties[u"ENABLE_CONTEXT_MENU_EXTENSION"] = OnOff(has(ContextMenu));
  properties[u"ENABLE_SHELL_THUMBNAIL"] = OnOff(has(Thumbnails));
  for (const char16_t* value : {u"onedrive", u"dropbox", u"googledrive", u"box", u"sharepoint", u"evernote", u"send",
                                u"drives", u"email", u"connects", u"onenote"}) {
    bool notFound = false;
    const bool on = ReadDriveSetting(kDrivesKey, value, notFound);
    // Only drive values stored in the registry override; missing ones keep the current property.
    // Every listed name is in kDriveValues, so the lookup always finds a property.
    if (!notFound) properties[DrivePropertyOf(value)] = OnOff(on);
  }
  RemoveRetired(properties);
}

void InstallerSettingsImpl::SaveDriveSettings(const std::u16string& moduleId) {
  // Reads from the options singleton, which Instance fills on first use.
  const ModuleProperties properties = Options::Instance().GetModuleProperties();
  const auto module = properties.find(moduleId);
  // Only the main module's drive choices are stored.
  if (module == properties.end() || moduleId != MainId()) return;
  std::map<std::u16string, const char16_t*> byProperty;
  // The map orders the writes by property name and writes each registry value once.
  for (const auto& entry : kDriveValues) byProperty[entry.property] = entry.value;
  for (const auto& [property, value] : byProperty) {
    const auto found = module->second.find(property);
    // A property that is missing or "0" is stored as off, so every drive value is written on each
    // save.
    WriteDriveSetting(kDrivesKey, value, found != module->second.end() && found->second != u"0" ? 1 : 0);
  }
}

}  // namespace ZundInstaller
