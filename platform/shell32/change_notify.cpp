// SHChangeNotify: the events the shell is told of, recorded in the machine root.

#include <cstdio>

#include "platform/include/shell32.h"
#include "platform/machine/machine_root.h"
#include "platform/shell32/shell_records.h"

void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2) {
  using namespace pv::platform;
  const bool paths = (flags & SHCNF_TYPE) == SHCNF_PATHW;
  const auto path = [paths](LPCVOID item) -> std::optional<std::u16string> {
    if (!paths || item == nullptr) return std::nullopt;
    return std::u16string(static_cast<const char16_t*>(item));
  };
  try {
    AppendChangeNotifyRecord(MachineRoot(), {event, flags, path(item1), path(item2)});
  } catch (const std::exception& error) {
    // The call has no result to carry the failure: say it where the developer sees it.
    std::fprintf(stderr, "SHChangeNotify: %s\n", error.what());
  }
}
