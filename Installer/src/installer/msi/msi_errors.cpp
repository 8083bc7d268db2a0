/*
 * Builds the MSI exception family. The base converts the UTF-16 message to UTF-8 for what() and
 * falls back to a code parsed from the text. Exec errors take the system's text for their exit
 * code, and the fixed custom errors pass their English text through TranslateUiText when they are
 * constructed.
 */
#include "Installer/src/installer/msi/msi_errors.h"

#include "Installer/src/installer/msi/error_texts.h"
#include "platform/machine/text.h"

namespace MSIInstaller {

MsiBaseException::MsiBaseException(std::int32_t code, const std::u16string& message)
    : std::runtime_error(pv::platform::ToUtf8(message)),
      code(code != 0 ? code : MsiErrorCodeFromText(message)),
      message(message) {}

MsiExecError::MsiExecError(std::int32_t exitCode)
    : MsiError(exitCode, pv::platform::ToUtf16(FormatSystemError(static_cast<std::uint32_t>(exitCode)))) {}

MsiCustomError_SignatureInvalid::MsiCustomError_SignatureInvalid(bool ofInstaller)
    : MsiCustomError(CustomErrorCode::SignatureInvalid, TranslateUiText(ofInstaller ? u"Installer signature is invalid."
                                                                   : u"Module signature is invalid.")) {}

MsiCustomError_AlreadyInstalled::MsiCustomError_AlreadyInstalled()
    : MsiCustomError(CustomErrorCode::AlreadyInstalled,
                     TranslateUiText(u"Module has already been installed (the same or higher version).")) {}

MsiCustomError_VersionMismatch::MsiCustomError_VersionMismatch()
    : MsiCustomError(CustomErrorCode::VersionMismatch, TranslateUiText(u"Version doesn't match")) {}

MsiCustomError_MainNotInstalled::MsiCustomError_MainNotInstalled()
    : MsiCustomError(CustomErrorCode::MainNotInstalled, TranslateUiText(u"Main module is not installed.")) {}

}  // namespace MSIInstaller
