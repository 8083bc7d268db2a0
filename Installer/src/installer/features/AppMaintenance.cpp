// The application's entry in Programs and Features and its companion service.

#include <cstdint>
#include <stdexcept>

#include "Installer/src/installer/catalogue/product.h"
#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/options/IOptions.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "Support/src/utilities-lib/service_wrapper.h"

namespace ZundInstaller {

void SetEstimatedSizeOfApp() {
  try {
    // A signed 32-bit product widened to 64 bits, wrapping as the 32-bit arithmetic does
    // rather than overflowing.
    const std::int32_t megabytes = Options::Instance().GetRequiredSpaceMb();
    const auto kilobytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(megabytes) * 1024u);
    RegistryWrapper::SaveULong(GetUninstallRegistryKey(), u"EstimatedSize",
                               static_cast<std::uint64_t>(static_cast<std::int64_t>(kilobytes)));
  } catch (const std::runtime_error& error) {
    PV_LOG(Installer, Error, "runtime_error: " << error.what());
  }
}

void StopCreatorService() {
  // Whatever the service manager says, also that the service is not installed, the
  // flows go on: the service only holds files the install would otherwise wait for.
  try {
    WindowsSystemWrapers::ServiceWrapper service(std::u16string(kProductName) + u" Vivizir");
    if (service.IsRunning()) service.Stop();
  } catch (...) {
  }
}

}  // namespace ZundInstaller
