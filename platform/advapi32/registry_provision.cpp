/*
 * Fills a machine root's registry with keys and values describing the profile's Windows version,
 * edition, user and program-file layout. ProvisionRegistry creates the root directory, opens the
 * store and, in one writing transaction, drives a Provisioner that makes key paths and adds
 * values. Existing keys are reused and existing values kept, so provisioning an already
 * provisioned root leaves what is there. On a 64-bit profile the software tree is written twice,
 * natively and under WOW6432Node with x86 program-file paths.
 */
#include "platform/advapi32/registry_provision.h"

#include <string>
#include <vector>

#include "platform/advapi32/registry_store.h"
#include "platform/advapi32/registry_views.h"
#include "platform/include/advapi32.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

using registry::Database;
using registry::Hive;
using registry::KeyId;

class Provisioner {
 public:
  explicit Provisioner(Database& db) : db_(db) {}

  // Creates each missing component in turn and returns the last; the path must be one SplitKeyPath
  // accepts.
  KeyId Key(Hive hive, std::u16string_view path) {
    KeyId id = db_.HiveKey(hive);
    const auto names = registry::SplitKeyPath(path);
    for (const auto& name : *names) {
      const auto child = db_.Child(id, name);
      id = child ? *child : db_.AddChild(id, name);
    }
    return id;
  }

  // Values are only added: a machine root that already has one keeps it.
  void Bytes(KeyId key, std::u16string_view name, DWORD type, const std::vector<BYTE>& data) {
    if (!db_.Value(key, name)) db_.SetValue(key, name, type, data.data(), data.size());
  }
  void String(KeyId key, std::u16string_view name, std::u16string_view text, DWORD type = REG_SZ) {
    // UTF-16 code units plus a NUL terminator; e.g. "C:" becomes 6 bytes.
    std::vector<BYTE> data((text.size() + 1) * sizeof(char16_t), 0);
    std::copy_n(reinterpret_cast<const BYTE*>(text.data()), text.size() * sizeof(char16_t), data.begin());
    Bytes(key, name, type, data);
  }
  void String(KeyId key, std::u16string_view name, const std::string& utf8) { String(key, name, ToUtf16(utf8)); }
  void Dword(KeyId key, std::u16string_view name, DWORD value) {
    // Little-endian: 0x12345678 is stored as 78 56 34 12.
    Bytes(key, name, REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)});
  }

 private:
  Database& db_;
};

// Only product type 1 counts as a workstation; any other value is a server.
bool IsServer(const MachineProfile& profile) { return profile.product_type != 1; }

// Edition IDs whose marketing word differs are mapped; any other is used as is.
std::string EditionText(const std::string& edition) {
  if (edition == "Professional") return "Pro";
  if (edition == "Core") return "Home";
  return edition;
}

// The product name Windows keeps under Windows NT\CurrentVersion (Windows 11 still
// writes "Windows 10" there).
std::string ProductName(const MachineProfile& p) {
  const bool server = IsServer(p);
  std::string name;
  // Servers from 10.0 on are told apart by build: 17763 up to 20347 gives Windows Server 2019,
  // 20348 and later 2022.
  if (p.major_version >= 10) {
    name = !server ? "Windows 10"
           : p.build_number < 17763 ? "Windows Server 2016"
           : p.build_number < 20348 ? "Windows Server 2019"
                                    : "Windows Server 2022";
  } else if (p.major_version == 6) {
    static const char* const workstation[] = {"Windows Vista", "Windows 7", "Windows 8", "Windows 8.1"};
    static const char* const servers[] = {"Windows Server 2008", "Windows Server 2008 R2", "Windows Server 2012",
                                          "Windows Server 2012 R2"};
    // Minor versions above 3 are treated as 3, e.g. 6.4 names Windows 8.1.
    const auto minor = p.minor_version < 4 ? p.minor_version : 3;
    name = server ? servers[minor] : workstation[minor];
  } else {
    name = server ? "Microsoft Windows Server 2003" : "Microsoft Windows XP";
  }
  // E.g. 10.0 with edition Professional gives "Windows 10 Pro".
  return p.edition.empty() ? name : name + " " + EditionText(p.edition);
}

void ProvisionSoftware(Provisioner& reg, const MachineProfile& p, std::u16string_view software, bool wow32) {
  const std::u16string base(software);
  const auto current = reg.Key(Hive::LocalMachine, base + u"\\Microsoft\\Windows\\CurrentVersion");
  // The redirected tree reports the x86 directory as its own program files.
  const std::u16string program_files = wow32 ? u"C:\\Program Files (x86)" : u"C:\\Program Files";
  reg.String(current, u"ProgramFilesDir", program_files);
  reg.String(current, u"CommonFilesDir", program_files + u"\\Common Files");
  // These values are the same in both trees and written only for 64-bit profiles.
  if (p.os_64bit) {
    reg.String(current, u"ProgramFilesDir (x86)", u"C:\\Program Files (x86)");
    reg.String(current, u"CommonFilesDir (x86)", u"C:\\Program Files (x86)\\Common Files");
    reg.String(current, u"ProgramW6432Dir", u"C:\\Program Files");
    reg.String(current, u"CommonW6432Dir", u"C:\\Program Files\\Common Files");
  }
  reg.Key(Hive::LocalMachine, base + u"\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  reg.Key(Hive::LocalMachine, base + u"\\Microsoft\\Windows\\CurrentVersion\\Run");

  const auto nt = reg.Key(Hive::LocalMachine, base + u"\\Microsoft\\Windows NT\\CurrentVersion");
  const std::string build = std::to_string(p.build_number);
  reg.String(nt, u"ProductName", ProductName(p));
  reg.String(nt, u"EditionID", p.edition);
  reg.String(nt, u"InstallationType", IsServer(p) ? "Server" : "Client");
  // From Windows 8.1 on the old version text stays "6.3"; the real numbers are DWORDs.
  reg.String(nt, u"CurrentVersion",
             p.major_version >= 10 ? "6.3" : std::to_string(p.major_version) + "." + std::to_string(p.minor_version));
  // E.g. 6.1 writes "6.1" and no DWORDs; 10.0 writes "6.3" with 10 and 0.
  if (p.major_version >= 10) {
    reg.Dword(nt, u"CurrentMajorVersionNumber", p.major_version);
    reg.Dword(nt, u"CurrentMinorVersionNumber", p.minor_version);
  }
  reg.String(nt, u"CurrentBuild", build);
  reg.String(nt, u"CurrentBuildNumber", build);
  // Omitted rather than written empty when there is no service pack.
  if (!p.service_pack.empty()) reg.String(nt, u"CSDVersion", p.service_pack);
  reg.String(nt, u"RegisteredOwner", p.user_name);
  reg.String(nt, u"SystemRoot", u"C:\\Windows");

  // Internet Explorer 11 keeps "9.11.<build>" in "Version" for old version checks.
  const auto ie = reg.Key(Hive::LocalMachine, base + u"\\Microsoft\\Internet Explorer");
  // E.g. build 19045 gives 9.11.19045.0 and 11.0.19045.0.
  reg.String(ie, u"Version", "9.11." + build + ".0");
  reg.String(ie, u"svcVersion", "11.0." + build + ".0");
}

// WinINet's connection settings blob of a fresh profile: version 0x46, change counter,
// flags PROXY_TYPE_DIRECT | PROXY_TYPE_AUTO_DETECT, then empty proxy, bypass list and
// configuration-script URL, then the zeroed auto-detection state.
std::vector<BYTE> FreshConnectionSettings() {
  std::vector<BYTE> data(56, 0);
  data[0] = 0x46;
  data[4] = 0x02;
  data[8] = 0x09;
  return data;
}

}  // namespace

void ProvisionRegistry(const std::filesystem::path& root, const MachineProfile& profile) {
  // The directory must exist before the store file is opened in it.
  std::filesystem::create_directories(root);
  Database db(registry::RegistryFile(root), true);
  db.Transact(true, [&] {
    Provisioner reg(db);
    // Empty class tables under the machine's classes.
    for (const auto* classes : {u"AppID", u"CLSID", u"Interface", u"TypeLib"}) {
      reg.Key(Hive::LocalMachine, std::u16string(u"SOFTWARE\\Classes\\") + classes);
    }
    ProvisionSoftware(reg, profile, u"SOFTWARE", false);
    // 32-bit class tables exist only on 64-bit profiles.
    if (profile.os_64bit) {
      reg.Key(Hive::LocalMachine, u"SOFTWARE\\Classes\\WOW6432Node\\CLSID");
      reg.Key(Hive::LocalMachine, u"SOFTWARE\\Classes\\WOW6432Node\\Interface");
      ProvisionSoftware(reg, profile, u"SOFTWARE\\WOW6432Node", true);
    }
    reg.Key(Hive::LocalMachine, u"SYSTEM\\CurrentControlSet\\Services");

    reg.Key(Hive::CurrentUser, u"Software\\Classes");
    reg.Key(Hive::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const auto internet =
        reg.Key(Hive::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
    reg.Dword(internet, u"ProxyEnable", 0);
    const auto connections = reg.Key(
        Hive::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections");
    // Each value gets its own fresh blob; neither replaces settings a root already has.
    reg.Bytes(connections, u"DefaultConnectionSettings", REG_BINARY, FreshConnectionSettings());
    reg.Bytes(connections, u"SavedLegacySettings", REG_BINARY, FreshConnectionSettings());

    reg.Key(Hive::Users, u".DEFAULT\\Software");
  });
}

}  // namespace pv::platform
