#include "platform/kernel32/process_started_hook.h"

namespace pv::platform {

void OnProcessStarted(DWORD pid, std::u16string_view windows_image_path) {
  // Nothing else tracks processes yet; the open-file table's in-use mark joins here.
  (void)pid;
  (void)windows_image_path;
}

}  // namespace pv::platform
