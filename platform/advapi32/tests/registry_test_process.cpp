// A second process for the registry tests.
//   write <tag> <count>: writes <count> DWORD values "<tag>-<i>" under HKCU\Software\Shared,
//                        each through the Reg* functions; exit 0 when all succeeded.
//   hold:                starts a write transaction that adds HKCU\Software\Torn with many
//                        values, prints "ready" and waits to be killed inside it.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/advapi32/registry_store.h"
#include "platform/include/advapi32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace {

int Write(const std::string& tag, int count) {
  for (int i = 0; i < count; ++i) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0) {
      std::fprintf(stderr, "create failed at %d\n", i);
      return 1;
    }
    const DWORD value = static_cast<DWORD>(i);
    const auto name = pv::platform::ToUtf16(tag + "-" + std::to_string(i));
    const LSTATUS status =
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    if (status != 0) {
      std::fprintf(stderr, "set failed at %d: %d\n", i, static_cast<int>(status));
      return 1;
    }
  }
  return 0;
}

int Hold() {
  using namespace pv::platform::registry;
  Database db(RegistryFile(pv::platform::MachineRoot()), false);
  db.Transact(true, [&] {
    KeyId key = db.HiveKey(Hive::CurrentUser);
    key = *db.Child(key, u"Software");
    key = db.AddChild(key, u"Torn");
    const BYTE data[64] = {};
    for (int i = 0; i < 2000; ++i) {
      db.SetValue(key, pv::platform::ToUtf16("v" + std::to_string(i)), REG_BINARY, data, sizeof data);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
  });
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], std::atoi(argv[3]));
  if (argc == 2 && std::strcmp(argv[1], "hold") == 0) return Hold();
  std::fprintf(stderr, "usage: pv_registry_test_process write TAG COUNT | hold\n");
  return 2;
}
