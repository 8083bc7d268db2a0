#include "platform/include/kernel32.h"
#include "platform/kernel32/current_process.h"

LPWSTR GetCommandLineW() {
  // Windows hands out a writable pointer to the process's one copy; so do we.
  return const_cast<LPWSTR>(pv::platform::CurrentCommandLine().c_str());
}
