// pv-reg-export [--root DIR] [KEY]: prints a machine root's registry, or one key with
// everything below it, as .reg text, so that a run can be inspected and diffed.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/advapi32/registry_export.h"
#include "platform/advapi32/registry_store.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

int main(int argc, char** argv) {
  std::string root_arg;
  std::string key;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      root_arg = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || (argv[i][0] == '-' && argv[i][1] == '-') || !key.empty()) {
      std::fprintf(stderr, "usage: pv-reg-export [--root DIR] [KEY]\n  DIR defaults to %s; KEY e.g. "
                   "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\" (default: every hive)\n",
                   pv::platform::kMachineRootVariable);
      return 2;
    } else {
      key = argv[i];
    }
  }
  try {
    const std::filesystem::path root = root_arg.empty() ? pv::platform::MachineRoot() : std::filesystem::path(root_arg);
    const std::string text = pv::platform::ExportRegistry(root, pv::platform::ToUtf16(key));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pv-reg-export: %s\n", e.what());
    return 1;
  }
}
