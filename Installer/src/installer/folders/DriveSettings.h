#pragma once

#include <cstdint>
#include <string>

namespace ZundInstaller {

// DWORD values under HKEY_LOCAL_MACHINE "Software\PDF Parvantel 9[\<subKey>]" in the
// machine's native registry view. True when the value is 1; `notFound` tells a missing
// value apart from 0.
bool ReadDriveSetting(const std::u16string& subKey, const std::u16string& valueName, bool& notFound);
// Failures are logged by the registry wrapper and not reported.
void WriteDriveSetting(const std::u16string& subKey, const std::u16string& valueName, std::int32_t value);

}  // namespace ZundInstaller
