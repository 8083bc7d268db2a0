/*
 * Builds the installer's file name by appending ".exe" to a fixed base name.
 */
#include "Support/src/utilities-lib/installer_file_name.h"

std::u16string GetInstallerFileName() { return std::u16string(u"PDF_Parvantel_9_Installer") + u".exe"; }
