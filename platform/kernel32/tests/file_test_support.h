#pragma once

// A provisioned machine root for the file tests, with helpers to lay out fixtures.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/include/kernel32.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace pv::platform {

class FileTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override { ProvisionMachineFolders(MachineRoot(), Profile()); }
  virtual MachineProfile Profile() const { return {}; }

  // The Linux path of a path on drive C:, given relative to it ("Windows/Temp").
  std::filesystem::path OnC(const std::string& relative) const { return MachineRoot() / "c" / relative; }

  void WriteFile(const std::string& relative, const std::string& contents = "data") const {
    std::filesystem::create_directories(OnC(relative).parent_path());
    std::ofstream(OnC(relative), std::ios::binary) << contents;
  }

  std::string ReadFile(const std::string& relative) const {
    std::ifstream in(OnC(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The outcome of a Windows call: its BOOL result and, on failure, the last error.
struct Outcome {
  BOOL result;
  DWORD error;
  bool operator==(const Outcome&) const = default;
};

template <typename Function>
Outcome Call(Function&& call) {
  SetLastError(0);
  const BOOL result = call();
  return {result, result ? 0u : GetLastError()};
}

inline void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "{result " << outcome.result << ", error " << outcome.error << "}";
}

}  // namespace pv::platform
