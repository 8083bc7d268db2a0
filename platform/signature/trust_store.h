#pragma once

// The machine's trust store: a folder of trusted root certificates (PEM files) under the
// machine root, <root>/trust/roots. Signatures are trusted when their chain ends at one of
// them.

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

std::filesystem::path TrustStoreFolder(const std::filesystem::path& root);

// Installs the build tree's test root CA into the machine's trust store (creating the
// folder). Throws std::runtime_error naming the file when the build has not made the test
// PKI.
void ProvisionTrustStore(const std::filesystem::path& root, const MachineProfile& profile);

// The test root CA certificate of the build tree's test PKI.
std::filesystem::path TestRootCaCertificate();

}  // namespace pv::platform
