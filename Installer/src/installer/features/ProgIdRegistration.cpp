/*
 * Removes the application's ProgID. UnSetApplicationAsDefault builds a ProgIdRegistration named
 * after the product and calls Remove, which deletes the verb keys and the ProgID key under
 * HKEY_CLASSES_ROOT and then tells the shell. Any exception is logged as a warning and not passed
 * on.
 */
#include "Installer/src/installer/features/ProgIdRegistration.h"

#include <exception>

#include "Installer/src/installer/catalogue/product.h"
#include "Installer/src/installer/features/FeatureMaker.h"
#include "Installer/src/installer/logging/log.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/include/shell32.h"

namespace ZundInstaller {

void ProgIdRegistration::Remove() {
  // Windows 7 and Windows Server 2012 on group the application's windows by this value.
  if (osInfo.GetWindowsVersion() > OsInfo::WindowsServer2008R2) {
    RegistryWrapper::DeleteKey(HKEY_CLASSES_ROOT, progId.c_str(), u"AppUserModelID");
  }
  RegistryWrapper::DeleteSection(HKEY_CLASSES_ROOT, progId + u"\\shell\\open");
  RegistryWrapper::DeleteSection(HKEY_CLASSES_ROOT, progId + u"\\shell\\print");
  RegistryWrapper::DeleteSection(HKEY_CLASSES_ROOT, progId);
  // Sent after every deletion so the shell rereads associations only once they are gone; the
  // no-wait flush keeps the call from blocking on the shell.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH | SHCNF_FLUSHNOWAIT, nullptr, nullptr);
}

void UnSetApplicationAsDefault() {
  const std::u16string progId(kProductName);
  PV_LOG(Installer, Debug, "UnSetApplicationAsDefault " << progId);
  try {
    ProgIdRegistration registration(progId);
    registration.Remove();
  } catch (const std::exception& error) {
    PV_LOG(Installer, Warning, error.what());
  } catch (...) {
    PV_LOG(Installer, Warning, "Failed to UnAssociate " << progId << ": Unknown Error!");
  }
}

}  // namespace ZundInstaller
