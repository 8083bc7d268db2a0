/*
 * Builds the maker's web page addresses and the module download addresses from the
 * download-parameter store, and exports both parameter sets to a JSON file beside the executable.
 * Start-up hands the services to SetServices, and the first Instance() copies them into one
 * process-wide WebLinks whose store loads the parameters on construction. GetLink holds the
 * store's recursive lock while it reads the origin set. It then joins the redirector, locale,
 * params, version and, for some pages, the config and installation ids. One name table serves both
 * link-type conversions.
 */
#include "Installer/src/installer/download/WebLinks.h"

#include <array>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/download/TextConversion.h"
#include "Installer/src/installer/settings/ExecutableFolder.h"
#include "Installer/src/installer/settings/WindowsFilePath.h"
#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/kernel32.h"
#include "platform/include/shlwapi.h"

namespace ZundInstaller {

namespace {

constexpr char DefaultDownloadBase[] = "https://downloads.tarnwick.example/";
constexpr char16_t ProductWord[] = u"PDF-Parvantel-9";

// One row of the two-way table between a link type and its name.
struct LinkName {
  LinkType type;
  const char16_t* name;
};
// Undefined has no row, so it and any value outside the enumeration fall through to the fallbacks
// of both converters. Join has a name here even though GetLink builds no page for it.
constexpr std::array<LinkName, 7> LinkNames = {{{Join, u"Join"},
                                                 {Thank, u"Thank"},
                                                 {Uninstall, u"Uninstall"},
                                                 {EULA, u"EULA"},
                                                 {Privacy, u"Privacy"},
                                                 {Terms, u"Terms"},
                                                 {UninstallShowMe, u"UninstallShowMe"}}};

// Function-local statics are built on first call, so SetServices and Instance find the lock and
// the slot ready whenever they run.
std::mutex& ServicesLock() {
  static std::mutex lock;
  return lock;
}
// Holds the services handed to SetServices; stays nullopt until then.
std::optional<WebDownloaderServices>& WiredServices() {
  static std::optional<WebDownloaderServices> services;
  return services;
}

// Returns a copy taken under the lock, so a later SetServices does not reach into an instance that
// already exists.
WebDownloaderServices ServicesForInstance() {
  std::lock_guard<std::mutex> lock(ServicesLock());
  if (!WiredServices()) throw std::logic_error("WebLinks::Instance() before WebLinks::SetServices()");
  return *WiredServices();
}

// The members follow the arguments' iteration order because ordered_json keeps insertion order.
// Names and values are written as UTF-8 strings.
nlohmann::ordered_json ExportObject(const DownloadArguments& arguments) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [name, value] : arguments) object[Utf8FromWide(name)] = Utf8FromWide(value);
  return object;
}

}  // namespace

// A linear scan of the table; for example, 42 matches no row and gives "Undefined".
std::string LinkTypeToString(LinkType type) {
  for (const auto& entry : LinkNames) {
    if (entry.type == type) return Utf8FromWide(entry.name);
  }
  return "Undefined";
}

// The comparison is exact, so "thank" gives Undefined. "show-me" is the only alias.
LinkType LinkTypeFromString(const std::u16string& text) {
  for (const auto& entry : LinkNames) {
    if (text == entry.name) return entry.type;
  }
  return text == u"show-me" ? UninstallShowMe : Undefined;
}

// The id lookup runs first, so a flag that is not one module throws before any address is built.
// Because the default base is never empty, back() always has a character to read. For example,
// base "files" and module Main under WOW64 give "files/x64/module/main".
std::string GetModuleDownloadUrl(const std::string& base, ModuleFlag module) {
  const std::string& id = Utf8FromWide(std::u16string(ModuleCatalogueAt(module).id));
  std::string url = base.empty() ? DefaultDownloadBase : base;
  if (url.back() != '/') url += '/';
  return url + (IsWow64() ? "x64/module/" : "x86/module/") + id;
}

// Replaces any services set earlier; only an instance created after this call uses them.
void WebLinks::SetServices(WebDownloaderServices services) {
  std::lock_guard<std::mutex> lock(ServicesLock());
  WiredServices() = std::move(services);
}

// If ServicesForInstance or the store's construction throws, the static is left uninitialised and
// the next call tries again, as C++ requires.
WebLinks& WebLinks::Instance() {
  static WebLinks links(ServicesForInstance());
  return links;
}

// Constructing the store loads the parameters and calls the services, so a service left null can
// throw std::logic_error from here.
WebLinks::WebLinks(WebDownloaderServices services)
    : m_store(std::make_unique<WebDownloaderDataImpl>(std::move(services))) {}

// An empty version leaves "&version=" out of every page address.
void WebLinks::SetVersion(const std::u16string& version) {
  std::lock_guard<std::recursive_mutex> lock(m_store->Lock());
  m_store->m_version = version;
}

std::u16string WebLinks::GetVersion() {
  std::lock_guard<std::recursive_mutex> lock(m_store->Lock());
  return m_store->m_version;
}

std::u16string WebLinks::GetLink(LinkType type) {
  std::lock_guard<std::recursive_mutex> lock(m_store->Lock());
  const DownloadArguments origin = m_store->OriginDownloadParams();
  const auto redirector = origin.find(u"redirector_link");
  // An empty redirector leaves no address to build on, as a missing one.
  if (redirector == origin.end() || redirector->second.empty()) return {};
  // A params entry that is present but empty still adds a lone "&", as in "?lang=de&".
  const auto params = origin.find(u"params");
  const std::u16string p = params != origin.end() ? u"&" + params->second : u"";
  const std::u16string l = WiredService(m_store->Services().localeId, "localeId")();
  const std::u16string& r = redirector->second;
  // back() cannot fail here because the early return has excluded an empty redirector.
  const std::u16string s = r.back() == u'/' ? u"" : u"/";
  const std::u16string v = m_store->m_version.empty() ? u"" : u"&version=" + m_store->m_version;
  // The ids are gathered only when a case calls this lambda, so the configId and installationId
  // services run only for Thank, Uninstall and UninstallShowMe.
  const auto ids = [this] {
    std::u16string x;
    AppendConfigId(x);
    AppendInstallationId(x);
    return x;
  };
  const std::u16string page = r + s;
  switch (type) {
    case Thank:
      return page + u"install/" + ProductWord + u"/?lang=" + l + p + v + ids();
    case Uninstall:
      return page + u"uninstall/" + ProductWord + u"/?lang=" + l + p + v + ids();
    case EULA:
      return page + u"custom/" + ProductWord + u"/?customvalue=eula&lang=" + l + p + v;
    case Privacy:
      return page + u"privacy/" + ProductWord + u"/?lang=" + l + p + v;
    case Terms:
      return page + u"custom/" + ProductWord + u"/?customvalue=online-terms&lang=" + l + p + v;
    case UninstallShowMe:
      return page + u"custom/" + ProductWord + u"/?customvalue=uninstall-show-me&lang=" + l + p + v + ids();
    // Join, Undefined and out-of-range values have no page and give "".
    default:
      return {};
  }
}

// An empty or missing download_link gives an empty base, which GetModuleDownloadUrl replaces with
// the default server. Unlike GetLink, this method takes no lock.
std::string WebLinks::GetDownloadLink(ModuleFlag module) {
  return GetModuleDownloadUrl(Utf8FromWide(m_store->GetValueByParamName(u"download_link")), module);
}

// Throws std::logic_error when the service is unwired. An empty id adds nothing.
void WebLinks::AppendConfigId(std::u16string& link) {
  const std::u16string id = WiredService(m_store->Services().configId, "configId")();
  if (!id.empty()) link += u"&configId=" + id;
}

void WebLinks::AppendInstallationId(std::u16string& link) {
  const std::u16string id = WiredService(m_store->Services().installationId, "installationId")();
  if (!id.empty()) link += u"&ii=" + id;
}

// Both sets are read before the folder check, so the store is consulted even when nothing is
// written. An existing file is deleted and then truncated on open. A failed open returns before
// the opener runs. The document holds "origin", "current" and "installationID" in that order,
// indented two spaces. The binary mode writes the text byte for byte.
void WebLinks::ExtractDownloadParams(const FileOpener& open) {
  const DownloadArguments origin = m_store->OriginDownloadParams();
  const DownloadArguments current = m_store->CurrentDownloadParams();
  const std::u16string folder = RunningExecutableFolder();
  if (folder.empty()) return;
  const std::u16string path = folder + u"\\download-params.json";
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  document["origin"] = ExportObject(origin);
  document["current"] = ExportObject(current);
  document["installationID"] = Utf8FromWide(WiredService(m_store->Services().installationId, "installationId")());
  const std::string text = document.dump(2);
  if (PathFileExistsW(path.c_str())) DeleteFileW(path.c_str());
  std::ofstream file(StreamPath(path), std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return;
  file << text;
  file.close();
  if (open) open(path);
}

// Both outputs are cleared whatever they held before.
void WebLinks::GetProductParams(std::u16string& productName, DownloadArguments& params) {
  productName.clear();
  params.clear();
}

}  // namespace ZundInstaller
