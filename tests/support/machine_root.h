#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace pv::testing {

// The environment variable that names the emulated machine's root folder.
inline constexpr const char* kMachineRootVariable = "PV_MACHINE_ROOT";

// A fresh, empty folder made the machine root for the object's lifetime: created in the
// system temporary folder, named by PV_MACHINE_ROOT, removed with everything in it on
// destruction (the previous value of the variable is restored).
class TempMachineRoot {
 public:
  TempMachineRoot();
  ~TempMachineRoot();
  TempMachineRoot(const TempMachineRoot&) = delete;
  TempMachineRoot& operator=(const TempMachineRoot&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> previous_;
};

// Test fixture: every test gets its own machine root.
class MachineRootTest : public ::testing::Test {
 protected:
  const std::filesystem::path& MachineRoot() const { return root_.Path(); }

 private:
  TempMachineRoot root_;
};

}  // namespace pv::testing
