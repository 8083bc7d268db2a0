// Installing and configuring products: MsiSetInternalUI, MsiSetExternalUIW,
// MsiEnableLogW, MsiInstallProductW, MsiConfigureFeatureW. The work runs in the machine's
// Windows Installer service (installer_service_client.h).

#include <fcntl.h>
#include <unistd.h>

#include "platform/include/msi.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/msi/failure_report.h"
#include "platform/msi/guid_text.h"
#include "platform/msi/installer_service_client.h"
#include "platform/msi/property_string.h"

using namespace pv::platform;

INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL level, HWND* window) {
  (void)window;  // no internal UI is drawn, so it has no owner window either
  return ExchangeInternalUiLevel(level);
}

INSTALLUI_HANDLERW MsiSetExternalUIW(INSTALLUI_HANDLERW handler, DWORD message_filter, LPVOID context) {
  return ExchangeExternalUi({handler, handler ? message_filter : 0, context}).handler;
}

UINT MsiEnableLogW(DWORD log_mode, LPCWSTR log_file, DWORD attributes) {
  if (log_mode == 0) {
    SetInstallLog(0, u"", 0);
    return ERROR_SUCCESS;
  }
  if (!log_file || !*log_file) return ERROR_INVALID_PARAMETER;
  try {
    const auto path = ToLinuxPath(log_file);
    if (!path) return ERROR_INSTALL_LOG_FAILURE;
    // The file is made now, so that a log that cannot be written shows at once.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | ((attributes & INSTALLLOGATTRIBUTES_APPEND) ? O_APPEND : O_TRUNC);
    const int fd = open(path->c_str(), flags, 0644);
    if (fd < 0) return ERROR_INSTALL_LOG_FAILURE;
    close(fd);
  } catch (const std::exception& error) {
    ReportMsiFailure("MsiEnableLogW", error.what());
    return ERROR_INSTALL_LOG_FAILURE;
  }
  // The service opens the file itself for each install; only the first truncates.
  SetInstallLog(log_mode, log_file, attributes | INSTALLLOGATTRIBUTES_APPEND);
  return ERROR_SUCCESS;
}

UINT MsiInstallProductW(LPCWSTR package_path, LPCWSTR command_line) {
  if (!package_path || !*package_path) return ERROR_INVALID_PARAMETER;
  const auto properties = ParsePropertyString(command_line ? command_line : u"");
  if (!properties) return ERROR_INVALID_COMMAND_LINE;
  std::vector<std::u16string> arguments = {u"/i", package_path};
  for (const auto& [name, value] : *properties) arguments.push_back(name + u"=" + value);
  return RunInstallerService(arguments);
}

UINT MsiConfigureFeatureW(LPCWSTR product_code, LPCWSTR feature, INSTALLSTATE state) {
  if (!product_code || !feature || !*feature || !NormalizeGuidText(product_code)) return ERROR_INVALID_PARAMETER;
  if (state != INSTALLSTATE_LOCAL && state != INSTALLSTATE_ABSENT) {
    ReportMsiFailure("MsiConfigureFeatureW", "only INSTALLSTATE_LOCAL and INSTALLSTATE_ABSENT are provided");
    return ERROR_INVALID_PARAMETER;
  }
  const std::u16string selection = (state == INSTALLSTATE_LOCAL ? u"ADDLOCAL=" : u"REMOVE=") + std::u16string(feature);
  return RunInstallerService({u"/i", product_code, selection});
}
