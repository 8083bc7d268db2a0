#include "Support/src/utilities-lib/wow64.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace {

// Each case runs in a fresh process, as the answer is kept for the life of one.
class Wow64Test : public pv::testing::MachineRootTest {
 protected:
  std::string RunProbe(bool os64, bool process32) {
    pv::platform::MachineProfile profile;
    profile.os_64bit = os64;
    profile.process_32bit = process32;
    pv::platform::ProvisionMachineFolders(MachineRoot(), profile);
    std::string output;
    if (FILE* pipe = popen(PV_WOW64_PROBE, "r")) {
      char buffer[64];
      while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
      EXPECT_EQ(pclose(pipe), 0);
    }
    return output;
  }
};

TEST_F(Wow64Test, AnswersOncePerProcess) {
  // first answer, the answer after the machine changed, Windows' own answer by then
  EXPECT_EQ(RunProbe(true, true), "1 1 0\n");    // 32-bit process on 64-bit Windows
  EXPECT_EQ(RunProbe(true, false), "0 0 1\n");   // 64-bit process
  EXPECT_EQ(RunProbe(false, true), "0 0 1\n");   // 32-bit Windows
}

}  // namespace
