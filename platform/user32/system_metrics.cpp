#include <cstdio>
#include <exception>

#include "platform/include/user32.h"
#include "platform/machine/profile.h"

int GetSystemMetrics(int index) {
  if (index != SM_SERVERR2) {
    // Windows answers 0 for an index it does not know; say so, as a metric the program
    // needs and the layer lacks would otherwise look like a real 0.
    std::fprintf(stderr, "GetSystemMetrics(%d): this metric is not provided by the platform layer\n", index);
    return 0;
  }
  try {
    const auto profile = pv::platform::LoadProfile();
    // The build number on Windows Server 2003 R2, 0 elsewhere.
    return profile.server_r2 ? static_cast<int>(profile.build_number) : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "GetSystemMetrics: %s\n", e.what());
    return 0;
  }
}
