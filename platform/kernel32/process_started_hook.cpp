#include "platform/kernel32/process_started_hook.h"

#include "platform/kernel32/open_files.h"
#include "platform/machine/paths.h"

namespace pv::platform {

void OnProcessStarted(DWORD pid, std::u16string_view windows_image_path) {
  // A running image cannot be deleted or overwritten until its process is gone.
  if (const auto image = ToLinuxPath(windows_image_path)) RegisterRunningImage(*image, static_cast<pid_t>(pid));
}

}  // namespace pv::platform
