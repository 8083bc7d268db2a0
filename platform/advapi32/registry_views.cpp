/*
 * Maps a key that a program names, under a root and a view, to the hive paths where it is stored.
 * PhysicalPlaces turns HKEY_CLASSES_ROOT into the user's Software\Classes followed by the
 * machine's SOFTWARE\Classes, and passes each place through Redirect. For the 32-bit view,
 * Redirect inserts WOW6432Node under HKLM\SOFTWARE (except for the shared keys) and below Classes
 * (before the redirected class keys). ViewOf picks the view from the access flags and the profile,
 * and SplitKeyPath produces the name lists the rest works on. Name comparisons ignore case.
 */
#include "platform/advapi32/registry_views.h"

#include <initializer_list>

#include "platform/include/advapi32.h"
#include "platform/machine/text.h"

namespace pv::platform::registry {
namespace {

constexpr std::u16string_view kWow = u"WOW6432Node";

// Keys of HKLM\SOFTWARE that both views share (Windows 7 and later); everything else
// under SOFTWARE has a 32-bit copy under SOFTWARE\WOW6432Node. SOFTWARE\Classes is
// shared too, apart from the class keys below.
const std::vector<KeyPath>& SharedSoftwareKeys() {
  // Built once on first use; C++ makes the initialization of a function-local static thread-safe.
  static const std::vector<KeyPath> keys = [] {
    std::vector<KeyPath> list;
    for (const std::u16string_view text : std::initializer_list<std::u16string_view>{
             u"Classes",
             u"Clients",
             u"Policies",
             u"RegisteredApplications",
             u"Microsoft\\COM3",
             u"Microsoft\\Cryptography\\Calais\\Current",
             u"Microsoft\\Cryptography\\Calais\\Readers",
             u"Microsoft\\Cryptography\\Services",
             u"Microsoft\\CTF\\SystemShared",
             u"Microsoft\\CTF\\TIP",
             u"Microsoft\\DFS",
             u"Microsoft\\Driver Signing",
             u"Microsoft\\EnterpriseCertificates",
             u"Microsoft\\EventSystem",
             u"Microsoft\\MSMQ",
             u"Microsoft\\Non-Driver Signing",
             u"Microsoft\\Notepad\\DefaultFonts",
             u"Microsoft\\OLE",
             u"Microsoft\\RAS",
             u"Microsoft\\RPC",
             u"Microsoft\\Shared Tools\\MSInfo",
             u"Microsoft\\SystemCertificates",
             u"Microsoft\\TermServLicensing",
             u"Microsoft\\Transaction Server",
             u"Microsoft\\Windows\\CurrentVersion\\App Paths",
             u"Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes",
             u"Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
             u"Microsoft\\Windows\\CurrentVersion\\Explorer\\DriveIcons",
             u"Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap",
             u"Microsoft\\Windows\\CurrentVersion\\Group Policy",
             u"Microsoft\\Windows\\CurrentVersion\\Policies",
             u"Microsoft\\Windows\\CurrentVersion\\PreviewHandlers",
             u"Microsoft\\Windows\\CurrentVersion\\Setup",
             u"Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations",
             u"Microsoft\\Windows NT\\CurrentVersion\\Console",
             u"Microsoft\\Windows NT\\CurrentVersion\\FontDpi",
             u"Microsoft\\Windows NT\\CurrentVersion\\FontLink",
             u"Microsoft\\Windows NT\\CurrentVersion\\FontMapper",
             u"Microsoft\\Windows NT\\CurrentVersion\\Fonts",
             u"Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
             u"Microsoft\\Windows NT\\CurrentVersion\\Gre_Initialize",
             u"Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options",
             u"Microsoft\\Windows NT\\CurrentVersion\\LanguagePack",
             u"Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
             u"Microsoft\\Windows NT\\CurrentVersion\\Perflib",
             u"Microsoft\\Windows NT\\CurrentVersion\\Ports",
             u"Microsoft\\Windows NT\\CurrentVersion\\Print",
             u"Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
             u"Microsoft\\Windows NT\\CurrentVersion\\Time Zones",
         }) {
      // Every text in the list is well formed, so SplitKeyPath never returns nullopt here and the
      // dereference holds.
      auto path = SplitKeyPath(text);
      list.push_back(std::move(*path));
    }
    return list;
  }();
  return keys;
}

// The class keys that have a 32-bit copy under Classes\WOW6432Node (HKLM and HKCU).
bool IsRedirectedClassKey(std::u16string_view name) {
  // Only the single name right below Classes is tested, so CLSID\X is redirected while X\CLSID is
  // not.
  for (const std::u16string_view key : {u"CLSID", u"DirectShow", u"Interface", u"Media Type", u"MediaFoundation"}) {
    if (EqualsIgnoreCase(name, key)) return true;
  }
  return false;
}

// True when `path` starts with `prefix` from index `from` on.
bool HasPrefixAt(const KeyPath& path, std::size_t from, const KeyPath& prefix) {
  // The subtraction is unsigned; Redirect calls with from 1 on paths of at least two names, so it
  // does not wrap.
  if (path.size() - from < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (!EqualsIgnoreCase(path[from + i], prefix[i])) return false;
  }
  return true;
}

// Classes\<class key>\... -> Classes\WOW6432Node\<class key>\..., `classes` being the
// index of the Classes name in the path.
void RedirectClasses(KeyPath& path, std::size_t classes) {
  // Example: Software\Classes\CLSID\X with classes 1 becomes Software\Classes\WOW6432Node\CLSID\X;
  // Software\Classes\.txt stays as it is.
  const std::size_t key = classes + 1;
  if (path.size() > key && IsRedirectedClassKey(path[key])) {
    path.insert(path.begin() + static_cast<std::ptrdiff_t>(key), std::u16string(kWow));
  }
}

PhysicalPath Redirect(Hive hive, KeyPath path, View view) {
  // The native view, paths of fewer than two names and paths outside Software are left as they
  // are, apart from HKLM\SOFTWARE itself.
  if (view == View::Native || path.size() < 2 || !EqualsIgnoreCase(path[0], u"Software")) {
    // HKLM\SOFTWARE itself: the 32-bit view opens its WOW6432Node.
    if (view == View::Wow32 && hive == Hive::LocalMachine && path.size() == 1 &&
        EqualsIgnoreCase(path[0], u"Software")) {
      path.push_back(std::u16string(kWow));
    }
    return {hive, std::move(path)};
  }
  // Classes redirection applies in both HKLM and HKCU.
  if (EqualsIgnoreCase(path[1], u"Classes")) {
    RedirectClasses(path, 1);
    return {hive, std::move(path)};
  }
  // HKCU\Software gets no WOW6432Node apart from Classes, and a path that already names
  // WOW6432Node is not redirected a second time.
  if (hive != Hive::LocalMachine || EqualsIgnoreCase(path[1], kWow)) return {hive, std::move(path)};
  for (const auto& shared : SharedSoftwareKeys()) {
    if (HasPrefixAt(path, 1, shared)) return {hive, std::move(path)};
  }
  // Example: SOFTWARE\Vendor\App in the 32-bit view becomes SOFTWARE\WOW6432Node\Vendor\App, while
  // SOFTWARE\Microsoft\OLE\X stays because Microsoft\OLE is shared.
  path.insert(path.begin() + 1, std::u16string(kWow));
  return {hive, std::move(path)};
}

KeyPath Concat(std::initializer_list<std::u16string_view> head, const KeyPath& tail) {
  KeyPath path(head.begin(), head.end());
  path.insert(path.end(), tail.begin(), tail.end());
  return path;
}

}  // namespace

// On a 32-bit OS a single flag is ignored. On a 64-bit OS, KEY_WOW64_64KEY gives Native and
// KEY_WOW64_32KEY gives Wow32; with neither flag, process_32bit decides.
std::optional<View> ViewOf(DWORD desired_access, const MachineProfile& profile) {
  const bool want64 = desired_access & KEY_WOW64_64KEY;
  const bool want32 = desired_access & KEY_WOW64_32KEY;
  if (want64 && want32) return std::nullopt;
  if (!profile.os_64bit) return View::Native;
  if (want64) return View::Native;
  if (want32) return View::Wow32;
  return profile.process_32bit ? View::Wow32 : View::Native;
}

// Only one trailing backslash is dropped: u"A\\" gives {A}, but u"A\\\\" leaves an empty last name
// and gives nullopt. A lone u"\\" also gives nullopt, while an empty text gives an empty path.
std::optional<KeyPath> SplitKeyPath(std::u16string_view text) {
  KeyPath path;
  if (text.empty()) return path;
  if (text.back() == u'\\') text.remove_suffix(1);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(u'\\', start);
    const auto name = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (name.empty()) return std::nullopt;
    path.emplace_back(name);
    if (end == std::u16string_view::npos) return path;
    start = end + 1;
  }
}

// Each call yields one or two places; HKEY_USERS is never redirected.
std::vector<PhysicalPath> PhysicalPlaces(Root root, const KeyPath& path, View view) {
  switch (root) {
    case Root::ClassesRoot:
      return {Redirect(Hive::CurrentUser, Concat({u"Software", u"Classes"}, path), view),
              Redirect(Hive::LocalMachine, Concat({u"SOFTWARE", u"Classes"}, path), view)};
    case Root::CurrentUser: return {Redirect(Hive::CurrentUser, path, view)};
    case Root::LocalMachine: return {Redirect(Hive::LocalMachine, path, view)};
    case Root::Users: return {{Hive::Users, path}};
  }
  // Reached only for a value outside the enum.
  return {};
}

}  // namespace pv::platform::registry
