/*
 * Prepares a fresh machine root for installer tests and gives tests ways to observe what an
 * install did. InstallerTest::SetUp provisions folders, registry, process table, the
 * installed-products database and msiexec.exe inside the root, then clears any external UI handler
 * and logging set by an earlier test, and TearDown clears the handler again. UiRecorder registers
 * itself as the context of MsiSetExternalUIW, so its static Handler appends each message under a
 * lock and then replies through the optional answer callback. MachineState flattens drive C, the
 * registry export and the enumerated products into one sorted text, so two snapshots compare equal
 * only when nothing changed.
 */
#pragma once

// A machine root ready for installs (folders, registry, process table, installed-products
// database, the msiexec.exe stand-in), a recorder for the external UI messages, and a
// snapshot of what an install may change, for the "left as it was" checks.

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/advapi32/registry_export.h"
#include "platform/advapi32/registry_provision.h"
#include "platform/include/advapi32.h"
#include "platform/include/msi.h"
#include "platform/kernel32/provision_processes.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "platform/machine/text.h"
#include "platform/msi/product_database.h"
#include "platform/msi/provision.h"
#include "platform/msi/tests/fixture_packages.h"
#include "tests/support/machine_root.h"

namespace pv::platform::testing {

// Replies a UI handler returns to the installer; Handler uses kIdOk when no answer callback is
// set.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr DWORD kAllMessages = 0x7FFF;

struct UiMessage {
  UINT type;
  std::optional<std::u16string> text;
  // Keeps only the top byte of type, so the message class compares without the lower bits.
  UINT kind() const { return type & 0xFF000000u; }
  // True only when the kind matches and the text is present and contains part; a message with null
  // text never matches.
  bool Is(UINT message_kind, std::u16string_view part) const {
    return kind() == message_kind && text && text->find(part) != std::u16string::npos;
  }
};

// An external UI handler that records every message; `answer` may block or cancel.
class UiRecorder {
 public:
  // Called after the message is recorded, and its result goes back to the installer. Left empty,
  // every message is answered with kIdOk.
  std::function<int(const UiMessage&)> answer;

  // context is the UiRecorder given by Install. The lock is released before answer runs, so an
  // answer that blocks does not stop Messages from reading the list.
  static INT Handler(LPVOID context, UINT type, LPCWSTR text) {
    auto* recorder = static_cast<UiRecorder*>(context);
    // Null text is kept as nullopt rather than an empty string, so a message without text can be
    // told apart from an empty one.
    UiMessage message{type, text ? std::optional<std::u16string>(text) : std::nullopt};
    {
      std::lock_guard lock(recorder->mutex_);
      recorder->messages_.push_back(message);
    }
    return recorder->answer ? recorder->answer(message) : kIdOk;
  }

  // Returns a copy taken under the lock, so it can be called while the installer is still sending
  // messages.
  std::vector<UiMessage> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  // Makes this recorder the process's external UI.
  void Install(DWORD filter = kAllMessages) { MsiSetExternalUIW(&UiRecorder::Handler, filter, this); }

 private:
  std::mutex mutex_;
  std::vector<UiMessage> messages_;
};

class InstallerTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    ProvisionRegistry(MachineRoot());
    ProvisionProcesses(MachineRoot(), {});
    ProvisionInstallerDatabase(MachineRoot());
    ProvisionMsiexec(MachineRoot());
    // Clears the external UI handler and logging, so nothing set by an earlier test in this
    // process reaches this one.
    MsiSetExternalUIW(nullptr, 0, nullptr);
    MsiEnableLogW(0, nullptr, 0);
  }
  // Unregisters the handler so no message reaches a UiRecorder that is destroyed with the test.
  void TearDown() override { MsiSetExternalUIW(nullptr, 0, nullptr); }

  // The Windows path of a fixture package.
  static std::u16string Package(const std::string& file_name) {
    return ToWindowsPath(FixturePackagesDir() / file_name);
  }
  // For example version "9.1.59.3267" with x64 true gives a name ending in
  // "-startup-9.1.59.3267-x64.msi".
  static std::string MainPackage(const std::string& version, bool x64) {
    return "pdf-parvantel9-startup-" + version + (x64 ? "-x64" : "-x86") + ".msi";
  }
  static std::string EditPackage(const std::string& version, bool x64) {
    return "pdf-parvantel9-edit-module-" + version + (x64 ? "-x64" : "-x86") + ".msi";
  }

  // value() throws std::bad_optional_access when the Windows path has no Linux mapping.
  std::filesystem::path Linux(const std::u16string& windows_path) { return ToLinuxPath(windows_path).value(); }

  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  std::string ReadFile(const std::u16string& windows_path) {
    std::ifstream in(Linux(windows_path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // A registry string or DWORD value as text; nullopt when missing.
  static std::optional<std::u16string> RegistryValue(const std::u16string& key, const std::u16string& name, bool view64) {
    HKEY handle = nullptr;
    // view64 picks the 64-bit or the 32-bit registry view; a key that cannot be opened gives
    // nullopt.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY),
                      &handle) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // A value larger than 1024 bytes makes the query fail, which also yields nullopt.
    BYTE data[1024];
    DWORD size = sizeof(data), type = 0;
    const LSTATUS status = RegQueryValueExW(handle, name.c_str(), nullptr, &type, data, &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) return std::nullopt;
    // A DWORD comes back as decimal text, for example 1 as u"1"; any other type is read as a
    // UTF-16 string from the buffer.
    if (type == REG_DWORD) return ToUtf16(std::to_string(*reinterpret_cast<DWORD*>(data)));
    return std::u16string(reinterpret_cast<const char16_t*>(data));
  }

  // Reads the installed-products database file directly instead of going through the Msi API.
  std::optional<ProductRecord> Product(const std::u16string& code) { return ProductDatabase(MachineRoot()).Find(code); }

  // Everything an install may change: the files of drive C (path, mode, content), the
  // registry and the registered products.
  std::string MachineState() {
    std::ostringstream state;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MachineRoot() / "c")) {
      std::ostringstream line;
      // Each line holds the path relative to the root and the permission bits as an integer;
      // regular files add a hash of their content, directories have none.
      line << std::filesystem::relative(entry.path(), MachineRoot()).string() << " "
           << static_cast<int>(entry.status().permissions());
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        line << " " << std::hash<std::string>()(
                           std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      }
      entries.push_back(line.str());
    }
    // Sorted because recursive_directory_iterator gives no fixed order, which would make equal
    // machines compare different.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) state << entry << "\n";
    state << ExportRegistry(MachineRoot());
    // 39 units hold a braced 38-character product code plus its terminator.
    char16_t code[39];
    // Products are appended in enumeration order after the registry export, so a change to any of
    // the three parts alters the string.
    for (DWORD i = 0; MsiEnumProductsW(i, code) == ERROR_SUCCESS; ++i) state << ToUtf8(code) << "\n";
    return state.str();
  }

  // Kills the service process (msiexec.exe of this machine root) that is running now.
  bool KillService() {
    // Only processes whose first argument is exactly this root's msiexec.exe path match, so those
    // of other roots are left running.
    const std::string program = (MachineRoot() / "c" / "Windows" / "System32" / "msiexec.exe").string();
    bool killed = false;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
      // Non-numeric /proc entries such as self give atoi 0 and are skipped.
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      // cmdline separates arguments with NUL, so one getline reads the first argument; a process
      // that has already exited gives an empty read and no match.
      std::ifstream cmdline("/proc/" + std::string(entry->d_name) + "/cmdline");
      std::string first;
      std::getline(cmdline, first, '\0');
      // Every match is killed; the result is true when at least one kill succeeded.
      if (first == program) killed = kill(pid, SIGKILL) == 0 || killed;
    }
    closedir(proc);
    return killed;
  }
};

}  // namespace pv::platform::testing
