// Prints three answers: IsWow64(), then IsWow64() again after the machine was changed so
// that Windows would answer the other way, then Windows' own answer after the change.

#include <cstdio>

#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/kernel32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/profile.h"

int main() {
  const bool first = IsWow64();
  const auto root = pv::platform::MachineRoot();
  auto profile = pv::platform::LoadProfile(root);
  profile.os_64bit = !first;
  profile.process_32bit = true;
  pv::platform::SaveProfile(root, profile);
  const bool second = IsWow64();
  BOOL fresh = FALSE;
  IsWow64Process(GetCurrentProcess(), &fresh);
  std::printf("%d %d %d\n", first, second, fresh != FALSE);
  return 0;
}
