// Stands in for the setup program's service switches that work on its own resources, so
// that tests can run them on a built, resource-carrying executable (and on copies of it
// changed by Inject):
//
//   installer-resource-tool.exe [--log <windows folder>] --print
//       prints, as one JSON object, what the readers find: "settings", "validator",
//       "features" (texts) and "download" (the parameters as [name, value] pairs)
//   installer-resource-tool.exe [--log <windows folder>] --extract-app-config
//       runs the settings extraction; the opener prints "opened <path>"
//   installer-resource-tool.exe -build <arguments of the setup program's "-build">
//       runs the copy builder on its Windows command line as the entry point does, with
//       the run log in C:\logs, and exits with the build code
//
// With --log, the run log (all levels) is written to that folder.

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/logging/logger.h"
#include "Installer/src/installer/settings/FileBuilder.h"
#include "Installer/src/installer/settings/ResourceReader.h"
#include "Installer/src/installer/settings/SettingsExtraction.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/startup/command_line.h"
#include "platform/include/kernel32.h"
#include "platform/machine/text.h"

namespace {

using namespace ZundInstaller;

void StartLog(const std::u16string& folder) {
  Log::ProcessFacts facts;
  facts.executablePath = u"C:\\setup.exe";
  facts.processId = GetCurrentProcessId();
  facts.currentThreadId = [] { return std::uint32_t{1}; };
  facts.localTime = [] { return Log::LocalTime{2026, 1, 31, 14, 5, 9}; };
  Log::Logger::Instance() = std::make_shared<Log::Logger>(folder, Log::Level::Trace,
                                                          10u * 1024 * 1024, 10u, facts);
}

int Print() {
  const HMODULE self = GetModuleHandleW(nullptr);
  nlohmann::json out;
  out["settings"] = GetSettingsResource(self);
  out["validator"] = ReadResourceText(self, SettingsValidatorResourceId, SettingsResourceType);
  out["features"] = GetFeatureModulesResource(self);
  out["download"] = nlohmann::json::array();
  for (const auto& [name, value] : GetDownloadArguments(self)) {
    out["download"].push_back({pv::platform::ToUtf8(name), pv::platform::ToUtf8(value)});
  }
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

int ExtractAppConfig() {
  ExtractJsonSettings([](const std::u16string& path) { std::printf("opened %s\n", pv::platform::ToUtf8(path).c_str()); });
  return 0;
}

// The entry point's handling of "-build": the build code ends the process.
int Build() {
  WCHAR path[260] = {};
  GetModuleFileNameW(nullptr, path, 260);
  CommandLine::SetSource([path = std::u16string(path)] { return CommandLine::ProcessText{GetCommandLineW(), path}; });
  const std::optional<int> code = BuildFile(GetModuleHandleW(nullptr));
  if (!code) return 100;  // not a build request: start-up would go on
  if (*code != 0) PV_LOG(Installer, Error, "Build failed, code " << *code);
  return *code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--log") != 0 && std::strcmp(argv[1], "--print") != 0 &&
      std::strcmp(argv[1], "--extract-app-config") != 0) {
    StartLog(u"C:\\logs");
    return Build();
  }
  int next = 1;
  if (argc > next + 1 && std::strcmp(argv[next], "--log") == 0) {
    StartLog(pv::platform::ToUtf16(argv[next + 1]));
    next += 2;
  }
  if (argc == next + 1 && std::strcmp(argv[next], "--print") == 0) return Print();
  if (argc == next + 1 && std::strcmp(argv[next], "--extract-app-config") == 0) return ExtractAppConfig();
  std::fprintf(stderr, "usage: %s [--log <folder>] --print | --extract-app-config\n", argv[0]);
  return 2;
}
