/*
 * Locates and fills the machine's trust store. TrustStoreFolder gives its folder under a machine
 * root, and ProvisionTrustStore copies the build tree's test root CA into it, replacing any
 * earlier copy.
 */
#include "platform/signature/trust_store.h"

#include <stdexcept>

namespace pv::platform {

std::filesystem::path TrustStoreFolder(const std::filesystem::path& root) { return root / "trust" / "roots"; }

std::filesystem::path TestRootCaCertificate() { return std::filesystem::path(PV_TEST_PKI_DIR) / "test-root-ca.pem"; }

void ProvisionTrustStore(const std::filesystem::path& root, const MachineProfile&) {
  const std::filesystem::path ca = TestRootCaCertificate();
  // Checked first, so a missing file fails with a message naming the build target before any
  // folder is created.
  if (!std::filesystem::is_regular_file(ca)) {
    throw std::runtime_error("the test root CA " + ca.string() + " is missing; build the target pv_test_pki");
  }
  const std::filesystem::path folder = TrustStoreFolder(root);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(ca, folder / "test-root-ca.pem", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace pv::platform
