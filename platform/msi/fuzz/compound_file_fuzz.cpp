// Fuzz target: the compound-file structure check, which reads untrusted package files
// before anything else does. It must answer, never crash or loop, whatever the bytes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/msi/compound_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("package", MFD_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, data + done, size - done);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  if (done == size) pv::platform::IsSoundCompoundFile("/proc/self/fd/" + std::to_string(fd));
  close(fd);
  return 0;
}
