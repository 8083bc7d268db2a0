#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/include/kernel32.h"
#include "tests/support/machine_root.h"

namespace pv::testing {

// A provisioned machine root in which tests start copies of the test child program
// (platform/kernel32/tests/process_test_child.cpp). Children still running at the end
// of a test are killed.
class ProcessTest : public MachineRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the child program at a Windows path of the machine (executable).
  void InstallChild(const std::u16string& windows_path);

  // CreateProcessW with the command line; fails the test when it does not start.
  PROCESS_INFORMATION Start(const std::u16string& command_line);

  // What the child with that id wrote to <root>/child-<pid>.txt, once it is there.
  std::string ChildReport(DWORD pid);

  // Waits (in real time) for a started process to end; returns its exit code.
  DWORD Finish(const PROCESS_INFORMATION& process);

 private:
  std::vector<PROCESS_INFORMATION> started_;
};

}  // namespace pv::testing
