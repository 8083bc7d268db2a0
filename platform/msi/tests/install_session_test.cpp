// One install as its caller sees it: the message protocol, cancel, pause, failures that
// roll back, a killed service, the machine-wide lock, refused packages and the log.

#include <gtest/gtest.h>

#include "platform/msi/tests/installer_machine.h"

namespace pv::platform::testing {
namespace {

class InstallSessionTest : public InstallerTest {};

}  // namespace
}  // namespace pv::platform::testing
