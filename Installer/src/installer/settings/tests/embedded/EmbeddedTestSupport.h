#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonSettingsManager.h"
#include "Installer/src/installer/settings/RsaCrypto.h"

#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace ZundInstaller::Testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The documents the build packs into the setup program.
inline fs::path BuiltResource(const std::string& name) { return fs::path(PV_INSTALLER_RESOURCES_BUILD_DIR) / name; }
inline std::string SignedSettingsText() { return ReadFile(BuiltResource("settings/app-config.signed.json")); }

// The shipped settings with both signatures made anew after `change`, as the signing
// tool makes them.
template <class Change>
std::string ResignedSettings(Change change) {
  auto document = nlohmann::ordered_json::parse(SignedSettingsText());
  change(document);
  JsonSettingsManager store;
  store.SignAll(document, RsaPublicKeyOf(Base64Decode(Keys::SettingsImmutableKey)),
                Base64Decode(Keys::InstallerPublicKey));
  EXPECT_TRUE(store.m_errors.empty());
  return document.dump(2);
}

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs a program with the test's environment (its machine root) and collects stdout.
inline ProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  std::string command = "'" + program.string() + "'";
  for (const auto& argument : arguments) command += " '" + argument + "'";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  for (std::size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) run.output.append(buffer.data(), got);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A fresh provisioned machine with a run log the test can read back.
class EmbeddedSettingsTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    logger_ = std::make_unique<Log::Testing::ScopedTestLogger>(LogFolder());
  }
  void TearDown() override { logger_.reset(); }

  std::u16string LogFolder() const { return pv::platform::ToWindowsPath(MachineRoot() / "c/logs"); }

  // Every line of every run log under C:\logs (also those written by child programs).
  std::string LogText() const {
    std::string text;
    const fs::path folder = MachineRoot() / "c/logs";
    if (!fs::exists(folder)) return text;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) text += ReadFile(file);
    return text;
  }

  // The resource tool copied into the machine as its setup program.
  fs::path InstallTool() const {
    const fs::path target = MachineRoot() / "c/Program Files (x86)/PDF Parvantel 9/setup.exe";
    fs::create_directories(target.parent_path());
    fs::copy_file(PV_INSTALLER_RESOURCE_TOOL, target, fs::copy_options::overwrite_existing);
    return target;
  }

 private:
  std::unique_ptr<Log::Testing::ScopedTestLogger> logger_;
};

}  // namespace ZundInstaller::Testing
