#include "win-common/src/office_detection.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/msi.h"
#include "platform/include/winerror.h"
#include "win-common/src/registry.h"
#include "win-common/src/throw_win_error.h"

namespace {

using std::u16string_view;

struct ApplicationEntry {
  u16string_view feature;          // the application's feature in an Office product
  u16string_view clickToRunName;   // its value under the Click-to-Run applications key
  u16string_view ownId2003;        // its own product id in generation 0 codes
  u16string_view ownIdLater;       // ... and in the codes of generations 1-4
};

constexpr std::array<ApplicationEntry, 5> kApplications = {{
    {u"OUTLOOKFiles", u"Outlook", u"1A", u"001A"},
    {u"WORDFiles", u"Word", u"1B", u"001B"},
    {u"EXCELFiles", u"Excel", u"16", u"0016"},
    {u"PPTFiles", u"PowerPoint", u"18", u"0018"},
    {u"PubPrimary", u"Publisher", u"19", u"0019"},
}};

// Product ids of suites that bundle several applications, in the order they are tried.
constexpr std::array<u16string_view, 5> kSuites2003 = {u"11", u"12", u"13", u"CA", u"E3"};
constexpr std::array<u16string_view, 11> kSuites2007 = {u"0011", u"0012", u"0013", u"0014", u"0020", u"002E",
                                                        u"002F", u"0030", u"0031", u"0033", u"0035"};
constexpr std::array<u16string_view, 5> kSuitesLater = {u"0011", u"0012", u"0013", u"0014", u"002F"};

constexpr u16string_view kOffice2003Tail = u"-6000-11D3-8CFE-0150048383C9";
constexpr u16string_view kOfficeTail = u"000000FF1CE";

struct GenerationEntry {
  u16string_view codeMark;           // the text every product code of the generation carries...
  std::size_t codeMarkPosition;      // ...at this position
  u16string_view versionDigits;      // the major version at position 3; "" when not tested
  std::size_t idPosition;            // where the product id stands
  std::span<const u16string_view> suites;
  u16string_view clickToRunVersion;  // "" when the generation has no Click-to-Run installs
  bool clickToRunPublisher;          // Publisher is recorded among its Click-to-Run entries
};

constexpr std::array<GenerationEntry, 5> kGenerations = {{
    {kOffice2003Tail, 9, u"", 3, kSuites2003, u"", false},
    {kOfficeTail, 26, u"12", 10, kSuites2007, u"", false},
    {kOfficeTail, 26, u"14", 10, kSuitesLater, u"14.0", false},
    {kOfficeTail, 26, u"15", 10, kSuitesLater, u"15.0", false},
    {kOfficeTail, 26, u"16", 10, kSuitesLater, u"16.0", true},
}};

constexpr std::size_t kVersionPosition = 3;
constexpr std::size_t kPlatformPosition = 20;
constexpr std::size_t kProductCodeLength = 38;
// Enumeration failures in a row after which the product walk gives up: an unusable
// Windows Installer configuration fails every index and would never report the end.
constexpr int kMaxFailedEnumerations = 16;

constexpr u16string_view kOfficeKey = u"SOFTWARE\\Microsoft\\Office\\";
constexpr u16string_view kClickToRunApplications = u"\\ClickToRunStore\\Applications";

const ApplicationEntry& ApplicationAt(int application) {
  if (application < 0 || application >= static_cast<int>(kApplications.size())) {
    throw std::out_of_range("No Office application " + std::to_string(application));
  }
  return kApplications[static_cast<std::size_t>(application)];
}

const GenerationEntry* GenerationAt(int generation) {
  if (generation < 0 || generation >= static_cast<int>(kGenerations.size())) return nullptr;
  return &kGenerations[static_cast<std::size_t>(generation)];
}

// The code carries `text` from `position` on (exactly, letter case included).
bool CarriesAt(const std::u16string& code, std::size_t position, u16string_view text) {
  return position <= code.size() && code.size() - position >= text.size() &&
         u16string_view(code).substr(position, text.size()) == text;
}

bool FeatureInstalled(const std::u16string& code, int application) {
  const std::u16string feature(ApplicationAt(application).feature);
  const INSTALLSTATE state = MsiQueryFeatureStateW(code.c_str(), feature.c_str());
  return state == INSTALLSTATE_LOCAL || state == INSTALLSTATE_SOURCE;
}

// Whether something exists at the Windows path. Not-found answers (and a file that exists
// but is held by another process, whose kind cannot be told) count as absent; every other
// failure raises.
bool FileSystemObjectExists(const std::u16string& path) {
  if (path.empty()) return false;
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return false;
    default:
      WINCOMMON_THROW_WIN_ERROR(error);
  }
}

}  // namespace

bool OfficeDetection::IsAppInstalled(int application, int generation, int bitness) {
  const ApplicationEntry& app = ApplicationAt(application);
  char16_t buffer[kProductCodeLength + 1] = {};
  int failuresInARow = 0;
  for (DWORD index = 0;; ++index) {
    const UINT status = MsiEnumProductsW(index, buffer);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      // A product the configuration cannot give: skip it, unless nothing comes any more.
      if (++failuresInARow >= kMaxFailedEnumerations) break;
      continue;
    }
    failuresInARow = 0;
    const std::u16string code(buffer);
    if (generation == Office2003) {
      // These codes carry no platform digit: only a 32-bit question can match them.
      if (bitness == Bits32 && ProductHasApp(generation, application, code)) return true;
    } else if (generation >= Office2007 && generation <= Office2016) {
      if (ProductHasApp(generation, application, code)) return MatchesBitness(bitness, code);
    }
  }
  const GenerationEntry* entry = GenerationAt(generation);
  if (!entry || entry->clickToRunVersion.empty()) return false;
  if (application == Publisher && !entry->clickToRunPublisher) return false;
  return IsClickToRunAppPresent(std::u16string(app.clickToRunName), std::u16string(entry->clickToRunVersion),
                                bitness);
}

bool OfficeDetection::ProductHasApp(int generation, int application, const std::u16string& productCode) {
  const GenerationEntry* entry = GenerationAt(generation);
  if (!entry || !CarriesAt(productCode, entry->codeMarkPosition, entry->codeMark)) return false;
  if (!entry->versionDigits.empty() && !CarriesAt(productCode, kVersionPosition, entry->versionDigits)) return false;
  if (MatchesAppProduct(productCode, application, generation, entry->idPosition)) return true;
  for (const u16string_view suite : entry->suites) {
    if (CarriesAt(productCode, entry->idPosition, suite) && FeatureInstalled(productCode, application)) return true;
  }
  return false;
}

bool OfficeDetection::MatchesAppProduct(const std::u16string& productCode, int application, int generation,
                                        std::size_t position) {
  if (!GenerationAt(generation)) return false;
  const ApplicationEntry& app = ApplicationAt(application);
  const u16string_view ownId = generation == Office2003 ? app.ownId2003 : app.ownIdLater;
  return CarriesAt(productCode, position, ownId) && FeatureInstalled(productCode, application);
}

bool OfficeDetection::MatchesBitness(int bitness, const std::u16string& productCode) {
  switch (bitness) {
    case Bits32:
      return CarriesAt(productCode, kPlatformPosition, u"0");
    case Bits64:
      return CarriesAt(productCode, kPlatformPosition, u"1");
    default:
      return false;
  }
}

bool OfficeDetection::IsClickToRunAppPresent(const std::u16string& applicationName, const std::u16string& version,
                                             int bitness) {
  using WinCommon::Registry;
  Registry::CapacityKey view = Registry::DefaultView;
  if (bitness == Bits64) {
    view = Registry::View64;
  } else if (bitness != Bits32) {
    return false;
  }
  const std::u16string key = std::u16string(kOfficeKey) + version + std::u16string(kClickToRunApplications);
  if (!Registry::KeyExistsEx(HKEY_LOCAL_MACHINE, key, view)) return false;
  if (!Registry::ValueExistEx(HKEY_LOCAL_MACHINE, key, applicationName, view)) return false;
  std::u16string path;
  Registry::LoadStringEx(HKEY_LOCAL_MACHINE, key, applicationName, path, view);
  return FileSystemObjectExists(path);
}
