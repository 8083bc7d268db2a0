// What the machine offers for the main module's features (Office, browsers), the
// feature-to-module vocabulary, and the features of an installed main module.

#include <cctype>
#include <charconv>
#include <mutex>
#include <sstream>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/folders/OptionsLog.h"
#include "Installer/src/installer/msi/msi_product.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/OptionsImpl.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/advapi32.h"
#include "platform/machine/text.h"
#include "win-common/src/office_detection.h"

namespace ZundInstaller::Options {

namespace {

constexpr char16_t kExplorerKey[] = u"SOFTWARE\\Microsoft\\Internet Explorer";
constexpr char16_t kFirefoxKey[] = u"SOFTWARE\\Mozilla\\Mozilla Firefox";
constexpr std::uint32_t kMainAlways = 0x8080;
constexpr std::uint32_t kCreateAlways = 0x7800000;
constexpr std::uint32_t kFirefox64 = 0x2000;

// Guards the cached masks of every OptionsImpl, so the main and create computations never run at
// once.
std::mutex g_maskMutex;
// Id of the thread that computes the available features in the background, set through
// NoteAvailableFeaturesThread.
std::atomic<std::thread::id> g_featuresThreadId;

RegistryWrapper::View View64() { return RegistryWrapper::View(WinCommon::Registry::View64); }

bool IsExplorer6OrLater(const std::u16string& version) { return !version.empty() && version.front() >= u'6'; }

// The number before the first "."; nullopt when that is no decimal number.
std::optional<int> MajorVersion(const std::u16string& version) {
  // Examples: "115.0.2" gives 115, "3" (no dot) gives 3, and "" or "x.1" gives nullopt because
  // nothing or not all of the text parsed.
  const std::string text = pv::platform::ToUtf8(version.substr(0, version.find(u'.')));
  int major = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), major);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return major;
}

// 0x40 for a Firefox 3 or later in the process's view, else 0x2000 for one found only in
// the 64-bit view of 64-bit Windows.
std::uint32_t FirefoxBits() {
  std::u16string version;
  // A value in the process's own view decides the result, even 0 for a Firefox below 3; the 64-bit
  // view is read only when that value is absent.
  if (RegistryWrapper::ValueExist(HKEY_LOCAL_MACHINE, kFirefoxKey, u"CurrentVersion")) {
    RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, kFirefoxKey, u"CurrentVersion", version);
    const auto major = MajorVersion(version);
    return major && *major >= 3 ? 0x40 : 0;
  }
  if (IsWow64() && RegistryWrapper::ValueExistEx(HKEY_LOCAL_MACHINE, kFirefoxKey, u"CurrentVersion", View64())) {
    RegistryWrapper::LoadStringEx(HKEY_LOCAL_MACHINE, kFirefoxKey, u"CurrentVersion", version, View64());
    const auto major = MajorVersion(version);
    return major && *major >= 3 ? kFirefox64 : 0;
  }
  return 0;
}

// The detection raises where the registry or the file system fails; here such an
// application counts as absent, with a warning, so the mask is still computed.
bool OfficeInstalled(int application, int version, int bitness) {
  try {
    return OfficeDetection::IsAppInstalled(application, version, bitness);
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN("GetAvailableFeaturesOfCreateModule", Warning, error.what());
    return false;
  }
}

// Joins the available-features thread unless the caller is that thread.
void WaitForAvailableFeatures(std::unique_ptr<std::thread>& thread, std::mutex& mutex, const char* function) {
  // Joining the current thread would raise resource_deadlock_would_occur, so the features thread
  // itself passes straight through.
  if (std::this_thread::get_id() == g_featuresThreadId.load()) return;
  // The lock keeps two callers from joining at once; after the first join, joinable() is false and
  // later calls return at once.
  std::lock_guard lock(mutex);
  try {
    if (thread && thread->joinable()) thread->join();
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN(function, Warning, error.what());
  }
}

std::string Lowered(std::string text) {
  // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The feature-to-module map's text, read from the executable once (and again while it
// reads empty).
std::string FeatureModuleText() {
  static std::mutex mutex;
  static std::string text;
  std::lock_guard lock(mutex);
  // An empty result is not cached, so a missing resource is asked for again on every call.
  if (text.empty()) {
    const auto& read = Services().settingsResource;
    if (read) text = read(10008);
  }
  return text;
}

}  // namespace

// Without this, that thread's own call to a features method would try to join itself and only log
// a warning.
void NoteAvailableFeaturesThread(std::thread::id id) { g_featuresThreadId.store(id); }

std::uint32_t OptionsImpl::GetAvailableFeaturesOfMainModule() {
  // Any background computation is joined first; the cache check and fill then run under the shared
  // mutex, so the registry is read once per object.
  WaitForAvailableFeatures(availableFeaturesThread, availableFeaturesThreadMutex, "GetAvailableFeaturesOfMainModule");
  std::lock_guard lock(g_maskMutex);
  if (availableMainFeatures) return *availableMainFeatures;
  std::uint32_t mask = kMainAlways;
  std::u16string explorer;
  // Unlike the create mask, only the process's own registry view is read; a missing value leaves
  // the version empty and the IE bit unset.
  RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, kExplorerKey, u"Version", explorer);
  if (IsExplorer6OrLater(explorer)) mask |= FeatureBits::InternetExplorer;
  mask |= FirefoxBits();
  availableMainFeatures = mask;
  return mask;
}

std::uint32_t OptionsImpl::GetAvailableFeaturesOfCreateModule() {
  WaitForAvailableFeatures(availableFeaturesThread, availableFeaturesThreadMutex,
                           "GetAvailableFeaturesOfCreateModule");
  std::lock_guard lock(g_maskMutex);
  if (availableCreateFeatures) return *availableCreateFeatures;
  std::uint32_t mask = kCreateAlways;
  struct Test {
    int application;
    std::uint32_t bit32;
    std::uint32_t bit64;
  };
  using Office = OfficeDetection;
  // Each application is tested per bitness over five Office versions; the first hit sets that
  // bitness's bit and skips the rest, so one application can set both. Example: only a 64-bit Word
  // 2016 adds 0x100.
  for (const Test& test : {Test{Office::Word, 0x1, 0x100}, Test{Office::Excel, 0x2, 0x200},
                           Test{Office::PowerPoint, 0x4, 0x400}, Test{Office::Publisher, 0x8, 0x800},
                           Test{Office::Outlook, 0x10, 0x1000}}) {
    for (const auto& [bitness, bit] : {std::pair{Office::Bits32, test.bit32}, std::pair{Office::Bits64, test.bit64}}) {
      for (const int version :
           {Office::Office2003, Office::Office2007, Office::Office2010, Office::Office2016, Office::Office2013}) {
        if (OfficeInstalled(test.application, version, bitness)) {
          mask |= bit;
          break;
        }
      }
    }
  }
  std::u16string explorer;
  // Version is read from the process's view, and on 64-bit Windows from the 64-bit view only when
  // the first has none.
  if (RegistryWrapper::ValueExist(HKEY_LOCAL_MACHINE, kExplorerKey, u"Version")) {
    RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, kExplorerKey, u"Version", explorer);
  } else if (IsWow64() && RegistryWrapper::ValueExistEx(HKEY_LOCAL_MACHINE, kExplorerKey, u"Version", View64())) {
    RegistryWrapper::LoadStringEx(HKEY_LOCAL_MACHINE, kExplorerKey, u"Version", explorer, View64());
  }
  if (IsExplorer6OrLater(explorer)) mask |= FeatureBits::InternetExplorer;
  mask |= FirefoxBits();
  availableCreateFeatures = mask;
  return mask;
}

std::string OptionsImpl::FindParentModule(const std::string& feature) {
  try {
    // The map is parsed on every call. A missing resource gives "", which fails to parse and logs
    // an error; an absent feature gives "" silently, and a non-string value raises and also gives
    // "".
    const auto map = nlohmann::json::parse(FeatureModuleText());
    const auto found = map.find(feature);
    if (found == map.end()) return {};
    return found->get<std::string>();
  } catch (const std::exception& error) {
    PV_OPTIONS_LOG_IN("FindParentModule", Error, error.what());
    return {};
  }
}

std::uint32_t OptionsImpl::GetModuleFlag(const std::u16string& name) {
  const std::string parent = FindParentModule(pv::platform::ToUtf8(name));
  // The map is looked up with the name as given; without a parent the lowered name is matched,
  // while a parent id is matched as stored. No matching catalogue id gives 0.
  std::u16string candidate = parent.empty() ? pv::platform::ToUtf16(Lowered(pv::platform::ToUtf8(name)))
                                            : pv::platform::ToUtf16(parent);
  for (const auto& module : kModuleCatalogue) {
    if (candidate == module.id) return module.flag;
  }
  return 0;
}

std::uint32_t OptionsImpl::ParseModules(const std::string& text) {
  std::uint32_t modules = 0;
  std::istringstream lines(text);
  std::string line;
  // Tokens are split at line feeds, spaces and commas, and empty pieces from ", " are skipped.
  // Example: "main, OCR\nedit" with no map entries yields Main | Ocr | Edit; unknown ids add
  // nothing.
  while (std::getline(lines, line, '\n')) {
    std::string token;
    const auto finish = [&] {
      if (token.empty()) return;
      const std::string parent = FindParentModule(token);
      const std::string id = Lowered(parent.empty() ? token : parent);
      if (id == "main") modules |= Main;
      if (id == "edit") modules |= Edit;
      if (id == "ocr-tess") modules |= OcrTess;
      if (id == "ocr") modules |= Ocr;
      token.clear();
    };
    for (const char c : line) {
      if (c == ' ' || c == ',') {
        finish();
      } else {
        token += c;
      }
    }
    finish();
  }
  return modules;
}

void OptionsImpl::ReadInstalledMainFeatures() {
  const ModuleInfo& main = ModuleCatalogueAt(Main);
  // a is the product under the 32-bit upgrade code, b under the 64-bit one; when neither has a
  // product code the recorded features are left as they were.
  const MsiProduct a(std::u16string(main.upgradeCodeX86), true);
  const MsiProduct b(std::u16string(main.upgradeCodeX64), true);
  if (a.ProductCode().empty() && b.ProductCode().empty()) return;
  const auto inA = [&](const char16_t* name) { return a.IsFeatureInstalled(name); };
  const auto inB = [&](const char16_t* name) { return b.IsFeatureInstalled(name); };
  const auto inEither = [&](const char16_t* name) { return inA(name) || inB(name); };

  std::uint32_t mask = 0;
  if (inEither(u"create_feature")) {
    // b may carry a feature under its plain name or with an _x86 suffix, so it is asked for both.
    if (inA(u"msoffice_feature") || inB(u"msoffice_feature_x86") || inB(u"msoffice_feature")) {
      // Without the Office feature the mask starts at 0x2800000 instead; the add-in bits 0x1 to
      // 0x10 follow the create mask's Word-to-Outlook order.
      mask = 0x6800000;
      struct Addin {
        const char16_t* name;
        const char16_t* name32;
        std::uint32_t bit;
      };
      for (const Addin& addin : {Addin{u"word_feature", u"word_feature_x86", 0x1},
                                 Addin{u"excel_feature", u"excel_feature_x86", 0x2},
                                 Addin{u"powerpoint_feature", u"powerpoint_feature_x86", 0x4},
                                 Addin{u"publisher_feature", u"publisher_feature_x86", 0x8},
                                 Addin{u"outlook_feature", u"outlook_feature_x86", 0x10}}) {
        if (inEither(addin.name) || inB(addin.name32)) mask |= addin.bit;
      }
    } else {
      mask = 0x2800000;
    }
    if (inA(u"browsers_feature") || inB(u"browsers_feature_x86") || inB(u"browsers_feature")) {
      mask |= 0x1000000;
      if (inEither(u"firefox_feature")) mask |= 0x40;
      if (inEither(u"ie_feature") || inB(u"ie_feature_x86")) mask |= 0x20;
    }
  }
  if (inA(u"viewer_ie_feature") || inB(u"viewer_ie_feature_x86") || inB(u"viewer_ie_feature")) mask |= 0x20;
  if (inEither(u"viewer_firefox_feature") || inB(u"viewer_firefox_feature_x86")) mask |= 0x40;
  if (inEither(u"viewer_preview_handler_feature") || inEither(u"viewer_preview_handler_feature_x86")) mask |= 0x80;
  if (inEither(u"context_menu_feature")) mask |= 0x4000;
  if (inEither(u"viewer_thumbnail_handler_feature")) mask |= 0x8000;
  if (inEither(u"convert_feature")) mask |= 0x400000;
  // The mask replaces any earlier entry for the main module, starting from 0, so features not
  // found here are cleared.
  moduleFeatures[std::u16string(main.id)] = mask;
}

void OptionsImpl::ApplyInstalledMainFeatures() {
  ReadInstalledMainFeatures();
  const std::u16string mainId(ModuleCatalogueAt(Main).id);
  // operator[] creates empty entries for a module not yet recorded, so the settings always receive
  // a property map and a mask.
  InstallerSettingsImpl::Instance().SetIntegrationProperties(moduleProperties[mainId], moduleFeatures[mainId]);
}

}  // namespace ZundInstaller::Options
