#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "platform/advapi32/registry_provision.h"
#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
#include "tests/support/child_process.h"
#include "tests/support/log_counter.h"
#include "tests/support/machine_root.h"

namespace ZundInstaller::Testing {

// A provisioned throwaway machine (Windows 10 x64, the 32-bit setup program, elevated,
// unless a test changes the profile first and calls Provision again) with a run log.
class InstallerMachineTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override { Provision(); }

  void Provision() {
    pv::platform::ProvisionMachineFolders(MachineRoot(), profile_);
    pv::platform::ProvisionRegistry(MachineRoot(), profile_);
    pv::testing::LogCounter::Instance().Reset();
  }

  // Runs `body` in a forked child with a run log, so that process-wide state the
  // installer fills once (folder paths, settings, options) starts fresh for it.
  static void InChildProcess(const std::function<void()>& body) {
    pv::testing::ExpectInChildProcess([&] {
      Log::Testing::ScopedTestLogger logger(u"C:\\test-logs");
      body();
    });
  }

  pv::platform::MachineProfile profile_;
};

}  // namespace ZundInstaller::Testing
