#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "platform/advapi32/registry_provision.h"
#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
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

  // Runs `body` in a forked child, so that process-wide state the installer fills once
  // (folder paths, settings, options) starts fresh for it. A failed expectation in the
  // child fails the test.
  static void InChildProcess(const std::function<void()>& body) {
    // Forked, not re-executed: the child continues from the parent's state (its machine
    // root, its seeded stores) and the parent reads what the child wrote.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
          const int before = FailedParts();
          {
            Log::Testing::ScopedTestLogger logger(u"C:\\test-logs");
            body();
          }
          std::_Exit(ReportChildFailures(before) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }

  pv::platform::MachineProfile profile_;

 private:
  static const ::testing::TestResult& CurrentResult() {
    return *::testing::UnitTest::GetInstance()->current_test_info()->result();
  }

  static int FailedParts() {
    int failed = 0;
    for (int i = 0; i < CurrentResult().total_part_count(); ++i) failed += CurrentResult().GetTestPartResult(i).failed();
    return failed;
  }

  // A death-test child keeps its failures to itself; they go to its stderr, which the
  // parent shows when the child's exit code fails the test. Only failures of this child
  // count (it inherits those its parent had before the fork). True when there are some.
  static bool ReportChildFailures(int before) {
    int seen = 0;
    bool failed = false;
    for (int i = 0; i < CurrentResult().total_part_count(); ++i) {
      const auto& part = CurrentResult().GetTestPartResult(i);
      if (!part.failed() || seen++ < before) continue;
      failed = true;
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                   part.message());
    }
    return failed;
  }
};

}  // namespace ZundInstaller::Testing
