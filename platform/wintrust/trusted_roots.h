#pragma once

// The machine's trusted roots as one PEM text: what the package verifier takes as its CA
// file and what the chain reader loads.

#include <filesystem>
#include <string>

namespace pv::platform {

// Every certificate of the PEM files in `trust_store` (in file-name order), concatenated;
// empty when the folder is missing or empty.
std::string TrustedRootsPem(const std::filesystem::path& trust_store);

}  // namespace pv::platform
