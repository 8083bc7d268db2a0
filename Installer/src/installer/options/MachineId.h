#pragma once

#include <string>

namespace ZundInstaller {

// The machine's identifier as GUID text (36 characters with hyphens), the same on every
// call on one machine. With `hardwarePart` the last group comes from the board's serial
// number; where that cannot be read (always, on this machine) it is "000000000000".
std::u16string GetMachineId(bool hardwarePart);

}  // namespace ZundInstaller
