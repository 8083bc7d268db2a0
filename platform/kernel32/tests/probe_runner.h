/*
 * Runs a probe program with each argument wrapped in single quotes, so that spaces survive the
 * shell, and returns everything the program writes to standard output. ProbeFile builds a probe's
 * path from the directory that PV_RESOURCE_PROBE_DIR names at build time.
 */
#pragma once

// Runs a resource probe executable (platform/kernel32/tests/resource_probe) and returns
// its output.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pv::testing {

inline std::string RunProbe(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string command = "'" + program.string() + "'";
  for (const auto& argument : arguments) command += " '" + argument + "'";
  std::string output;
  // If popen fails, the output stays empty; the exit status from pclose is not looked at.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

inline std::filesystem::path ProbeFile(const char* name) { return std::filesystem::path(PV_RESOURCE_PROBE_DIR) / name; }

}  // namespace pv::testing
