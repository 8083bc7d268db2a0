#pragma once

#include <string>

// The installer's canonical file name, "PDF_Parvantel_9_Installer.exe": the name of its
// permanent copy and of the processes started from it.
std::u16string GetInstallerFileName();
