/*
 * Shared fixture and sample data for the download-parameter tests. Each test gets a provisioned
 * machine root with its folders and registry, plus a scoped test logger. Services() builds a
 * WebDownloaderServices whose callbacks read the fixture's public fields at call time. A test can
 * therefore change the config id, installation id, location or locale between constructing stores.
 * The statistics step only counts its calls.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Installer/src/installer/download/WebDownloaderServices.h"
#include "Installer/src/installer/logging/testing/log_counter_sink.h"
#include "platform/advapi32/registry_provision.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace ZundInstaller::Testing {

// The shipped kind of download parameters.
inline DownloadArguments ResourceParams() {
  // The upper-case DOWNLOAD_LINK key lets tests check that lookups by "download_link" still find
  // it.
  return {{u"DOWNLOAD_LINK", u"files.example/"},
          {u"params", u"uid=17&wid=42"},
          {u"redirector_link", u"https://go.example/redirect/"},
          {u"uid", u"17"}};
}

// A provisioned machine (64-bit Windows, 32-bit installer) with a run log, and services
// standing in for the installer settings, the geo-location and the statistics step.
class DownloadParamsTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    pv::platform::ProvisionRegistry(MachineRoot());
    logger_ = std::make_unique<Log::Testing::ScopedTestLogger>(
        pv::platform::ToWindowsPath(MachineRoot() / "c/logs"));
  }
  // Drops the test logger at the end of each test.
  void TearDown() override { logger_.reset(); }

  WebDownloaderServices Services(DownloadArguments current = ResourceParams()) {
    WebDownloaderServices services;
    // Each call returns a copy, so edits the store makes to the current set never reach the
    // captured arguments.
    services.currentParams = [current] { return current; };
    // Captures this, so a field changed after Services() still takes effect.
    services.configId = [this] { return configId; };
    services.installationId = [this] { return installationId; };
    services.location = [this] { return location; };
    // The tests expect one call per store load.
    services.patchStatParams = [this](DownloadArguments&, DownloadArguments&) { ++statParamsSteps; };
    services.localeId = [this] { return locale; };
    return services;
  }

  std::u16string configId = u"B2C-1";
  std::u16string installationId = u"I-1";
  std::optional<LocationInfo> location = LocationInfo{u"DE", u"10.0.0.7"};
  std::u16string locale = u"de";
  int statParamsSteps = 0;

 private:
  std::unique_ptr<Log::Testing::ScopedTestLogger> logger_;
};

}  // namespace ZundInstaller::Testing
