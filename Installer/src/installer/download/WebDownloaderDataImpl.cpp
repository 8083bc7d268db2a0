/*
 * Builds and keeps two parameter maps for download links. The current map comes from the running
 * installer. The origin map comes from a signed JSON value in the installer's registry key, merged
 * with the Links subkey, with current standing in when nothing is stored. Loading fills defaults
 * and the located country into origin, refreshes the mkey2 pair in both "params" texts, then hands
 * both maps to the statistics step. Saving signs origin and writes it back only while
 * m_originNotStored is set; every member takes the same recursive lock, so members may call each
 * other while holding it.
 */
#include "Installer/src/installer/download/WebDownloaderDataImpl.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/download/InstallerRegistry.h"
#include "Installer/src/installer/download/QueryPairs.h"
#include "Installer/src/installer/download/TextConversion.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonNesting.h"
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"
#include "Installer/src/installer/settings/ResourceReader.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"

namespace ZundInstaller {

namespace {

// The maker's endpoints, used where neither the stored nor the running installer's
// parameters name one.
constexpr char16_t DefaultRedirectorLink[] = u"https://go.tarnwick.example/redirect/";
constexpr char16_t DefaultDownloadLink[] = u"https://downloads.tarnwick.example/";
constexpr char16_t DefaultContactEmail[] = u"support@tarnwick.example";

// Value name of the signed origin JSON: read by LoadParamsFromJsonFromRegistry and written by
// SaveOriginDownloaderParams.
constexpr char16_t CommonDataValue[] = u"Common data";

// Lowers only A-Z; other characters, non-ASCII included, stay as they are.
std::u16string FoldAscii(std::u16string text) {
  for (auto& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

std::u16string LinksKey() { return GetSoftwareRegistryPath() + u"\\Links"; }

// Nothing is added unless the signature verifies against the decoded settings key. A member that
// is not a string throws from get_ref, leaving the earlier pairs added, and the caller logs the
// error.
void LoadParamsFromSignedJson(DownloadArguments& arguments, const nlohmann::json& document) {
  JsonSettingsManagerImpl store;
  if (!store.Verify(document, Base64Decode(Keys::SettingsDocumentKey))) return;
  for (const auto& [name, value] : document.items()) {
    if (name == "signature") continue;
    const auto& text = value.get_ref<const std::string&>();
    if (!name.empty() && !text.empty()) arguments[Utf8ToWide(name)] = Utf8ToWide(text);
  }
}

void LoadParamsFromJsonFromRegistry(DownloadArguments& arguments) {
  std::string bytes;
  // A missing or empty value leaves the map empty, which makes origin fall back on the Links key
  // or on current.
  if (!LoadInstallerRegistryBinary(CommonDataValue, bytes) || bytes.empty()) {
    PV_LOG(Installer, Debug, "Failed to load origin download params");
    return;
  }
  try {
    const auto document = nlohmann::json::parse(bytes);
    CheckJsonNesting(document);
    LoadParamsFromSignedJson(arguments, document);
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
  }
}

// An empty registry value counts as missing.
bool ReadLinksValue(const std::u16string& name, std::u16string& value) {
  const RegistryWrapper::View view =
      IsWow64() ? RegistryWrapper::View(WinCommon::Registry::View64) : RegistryWrapper::View();
  return RegistryWrapper::LoadStringEx(HKEY_LOCAL_MACHINE, LinksKey(), name, value, view) && !value.empty();
}

void ExpandParams(DownloadArguments& arguments) {
  const auto params = arguments.find(u"params");
  if (params != arguments.end()) ParseQueryPairs(arguments, std::u16string(params->second));
}

// "params" is read and expanded first, so each other value, read afterwards, overrides a pair of
// the same name. Example: params "a=1&b=2" and value b = "3" give params, a = 1 and b = 3. A
// failed enumeration gives an empty list.
DownloadArguments LoadLinksFromRegistry() {
  DownloadArguments links;
  const auto names = RegistryWrapper::EnumerateSubvaluesEx(
      LinksKey(), IsWow64() ? WinCommon::Registry::View64 : WinCommon::Registry::View32);
  std::vector<std::u16string> list = names ? *names : std::vector<std::u16string>();
  const auto params = std::find(list.begin(), list.end(), u"params");
  if (params != list.end()) list.erase(params);
  std::u16string value;
  if (ReadLinksValue(u"params", value)) {
    links[u"params"] = value;
    ExpandParams(links);
  }
  // A value of its own wins over a pair of the same name in "params".
  for (const auto& name : list) {
    if (ReadLinksValue(name, value)) links[name] = value;
  }
  return links;
}

}  // namespace

// Pairs with empty values are left out. When no pair is left the result is null without signing,
// and any exception from conversion or signing is logged and gives null.
nlohmann::ordered_json GetJsonObjFrom(const DownloadArguments& arguments) {
  try {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : arguments) {
      if (!value.empty()) object[Utf8FromWide(name)] = Utf8FromWide(value);
    }
    if (object.empty()) return nullptr;
    JsonSettingsManagerImpl store;
    store.Sign(object, Base64Decode(Keys::InstallerPublicKey));
    return object;
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
    return nullptr;
  }
}

WebDownloaderDataImpl::WebDownloaderDataImpl(WebDownloaderServices services) : m_services(std::move(services)) {
  // m_origin is still empty, so the origin set is read now as well.
  LoadDownloaderParams(false);
}

void WebDownloaderDataImpl::LoadDownloaderParams(bool force) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  PV_LOG(Installer, Debug, "load downloader params ...");
  // The currentParams service, when set, replaces reading the running module's resource.
  DownloadArguments resource =
      m_services.currentParams ? m_services.currentParams() : GetDownloadArguments(GetModuleHandleW(nullptr));
  DropConfigIdParams(resource);
  // An empty result keeps the previous current set, so a reload that finds nothing does not clear
  // it.
  if (!resource.empty()) m_current = resource;
  if (m_current.empty()) PV_LOG(Installer, Warning, "currentDownloaderParams is empty!");

  if (m_origin.empty() || force) {
    m_origin = LoadOriginDownloaderParamsOrUseCurrent(resource);
    if (!m_origin.contains(u"redirector_link")) m_origin[u"redirector_link"] = DefaultRedirectorLink;
    if (!m_origin.contains(u"download_link")) m_origin[u"DOWNLOAD_LINK"] = DefaultDownloadLink;
    if (!m_origin.contains(u"contact_email")) m_origin[u"contact_email"] = DefaultContactEmail;
    const auto location = WiredService(m_services.location, "location")();
    // A non-empty country from the location service replaces any stored one.
    if (location && !location->countryISO2.empty()) {
      m_origin.erase(u"country_iso2");
      m_origin[u"country_iso2"] = location->countryISO2;
    }
  }
  // The mkey2 pair is refreshed on every load, forced or not, so both sets carry the present
  // installation id.
  SetInstallationIdParam(m_current);
  SetInstallationIdParam(m_origin);
  // Runs last, so the statistics step sees both sets complete.
  WiredService(m_services.patchStatParams, "patchStatParams")(m_current, m_origin);
}

// There are three outcomes. Stored JSON found gives that JSON with the Links values on top, marked
// stored. No JSON but Links present gives current with the Links values on top, marked not stored.
// Neither gives current unchanged, marked not stored.
DownloadArguments WebDownloaderDataImpl::LoadOriginDownloaderParamsOrUseCurrent(const DownloadArguments& current) {
  PV_LOG(Installer, Debug, "reading origin downloader params ...");
  m_originNotStored = false;
  DownloadArguments origin;
  LoadParamsFromJsonFromRegistry(origin);
  const DownloadArguments links = LoadLinksFromRegistry();
  if (origin.empty() && !links.empty()) {
    PV_LOG(Installer, Debug, "reading origin downloader params - failed, use current to merge with brdep");
    origin = current;
    m_originNotStored = true;
  }
  for (const auto& [name, value] : links) origin[name] = value;
  if (origin.empty()) {
    PV_LOG(Installer, Debug, "reading origin downloader params - failed, use current.");
    m_originNotStored = true;
    return current;
  }
  PV_LOG(Installer, Debug, "reading origin downloader params - complete.");
  // The download base always follows the running installer when it names one.
  const auto base = current.find(u"download_link");
  if (base != current.end()) {
    // Indexing creates an empty entry when origin lacks one. That empty entry then differs from
    // current's value, so it is filled from it and origin is marked for saving.
    std::u16string& stored = origin[u"download_link"];
    if (stored != base->second) {
      stored = base->second;
      m_originNotStored = true;
    }
  }
  return origin;
}

void WebDownloaderDataImpl::DropConfigIdParams(DownloadArguments& arguments) {
  const auto params = arguments.find(u"params");
  if (params == arguments.end()) return;
  const std::u16string configId = WiredService(m_services.configId, "configId")();
  // Example: configId "ABC" and params "ConfigID=abc" fold to the same text, so the entry goes; a
  // params text holding any other pair besides it stays whole.
  if (FoldAscii(params->second) == FoldAscii(u"configId=" + configId)) arguments.erase(params);
}

void WebDownloaderDataImpl::SetInstallationIdParam(DownloadArguments& arguments) {
  // Example: "a=1&mkey2=old" with id "new" becomes "a=1&mkey2=new", and an empty id leaves just
  // "a=1". The params entry is written even when empty.
  std::u16string params = RemoveQueryPair(arguments, u"mkey2");
  const std::u16string id = WiredService(m_services.installationId, "installationId")();
  if (!id.empty()) params = AppendQueryPair(params, u"mkey2", id);
  arguments[u"params"] = params;
}

void WebDownloaderDataImpl::SaveOriginDownloaderParams() {
  PV_LOG(Installer, Debug, "Save origin downloader params ...");
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Only a set flagged as not stored is written.
  if (!m_originNotStored) {
    PV_LOG(Installer, Debug, "origin downloader params already saved");
    return;
  }
  if (m_origin.empty()) {
    PV_LOG(Installer, Warning, "ZundInstaller::WebDownloaderDataImpl::SaveOriginDownloaderParams - saves empty params!");
  }
  try {
    // OriginDownloadParams takes the recursive lock again and returns a copy. A null object, from
    // an all-empty set or a failed signing, writes nothing.
    const auto json = GetJsonObjFrom(OriginDownloadParams());
    if (json.is_null()) return;
    const std::string text = json.dump();
    if (text.empty()) return;
    PV_LOG(Installer, Debug, "downloaderParams: " << text);
    SaveInstallerRegistryBinary(CommonDataValue, text);
  } catch (const std::exception& error) {
    PV_LOG(Installer, Error, error.what());
  } catch (...) {
  }
}

DownloadArguments WebDownloaderDataImpl::OriginDownloadParams() {
  PV_LOG(Installer, Debug, "query origin download params ...");
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_origin.empty()) {
    PV_LOG(Installer, Warning, "OriginDownloadParams - returns empty!");
  } else {
    // The trace text is the signed JSON form of the set, built by GetJsonObjFrom.
    PV_LOG(Installer, Trace, "origin download params is " << GetJsonObjFrom(m_origin).dump());
  }
  return m_origin;
}

DownloadArguments WebDownloaderDataImpl::CurrentDownloadParams() {
  PV_LOG(Installer, Debug, "query current download params ...");
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_current.empty()) {
    PV_LOG(Installer, Warning, "CurrentDownloadParams - returns empty!");
  } else {
    PV_LOG(Installer, Trace, "current download params is " << GetJsonObjFrom(m_current).dump());
  }
  return m_current;
}

std::u16string WebDownloaderDataImpl::GetValueByParamName(const std::u16string& name) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  PV_LOG(Installer, Debug, "query param " << name << " from origin downloader params ...");
  const auto origin = m_origin.find(name);
  // Example: origin holding name = "" and current holding name = "x" gives "x"; a name absent in
  // both gives "" with a warning.
  std::u16string value = origin != m_origin.end() ? origin->second : std::u16string();
  if (value.empty()) {
    PV_LOG(Installer, Debug,
           "query param " << name << " from origin downloader params failed, search in current downloader params ...");
    const auto current = m_current.find(name);
    if (current != m_current.end()) value = current->second;
    if (value.empty()) PV_LOG(Installer, Warning, "query param " << name << " failed!");
  }
  return value;
}

}  // namespace ZundInstaller
