#pragma once

// The fixture packages built from tests/fixtures/packages, and what the tests expect of
// them (written out here, not read from the build, so the build is checked too).

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/source_tree.h"

namespace pv::platform::testing {

inline std::filesystem::path FixturePackagesDir() {
  return pv::testing::BinaryDir() / "tests" / "fixtures" / "packages";
}

struct FixturePackage {
  std::string module;        // main, edit, ocr, ocr-tess
  bool x64;
  std::string version;       // ProductVersion
  std::u16string upgrade_code;
  std::string file_name;
};

inline std::vector<FixturePackage> AllFixturePackages() {
  struct Module {
    std::string id, prefix;
    std::u16string upgrade_x64, upgrade_x86;
  };
  const std::vector<Module> modules = {
      {"main", "pdf-parvantel9-startup-", u"{A41A5AE1-EBCA-47A7-91C6-BFB1A1BFA12B}",
       u"{5B32681B-8990-44C8-9FCA-3DE548A42135}"},
      {"edit", "pdf-parvantel9-edit-module-", u"{A9DC500C-4567-4A9A-9431-D4455F1FC19B}",
       u"{1D69582B-E7EA-492C-BD5D-5D1CC3B230E7}"},
      {"ocr", "pdf-parvantel9-ocr-module-", u"{CF31322F-F55B-40E7-A705-2A175536C8D0}",
       u"{B2E95EA4-4F37-4834-AC04-AC3A76DD0684}"},
      {"ocr-tess", "pdf-parvantel9-ocr-tess-module-", u"{AB64C5F8-049E-4D43-8485-342139F203D1}",
       u"{F3E919B0-4E9E-41FC-B52C-329940EC4D79}"},
  };
  std::vector<FixturePackage> packages;
  for (const auto& module : modules) {
    for (const bool x64 : {false, true}) {
      for (const std::string version : {"9.0.48.2990", "9.1.59.3267"}) {
        packages.push_back({module.id, x64, version, x64 ? module.upgrade_x64 : module.upgrade_x86,
                            module.prefix + version + (x64 ? "-x64" : "-x86") + ".msi"});
      }
    }
  }
  return packages;
}

}  // namespace pv::platform::testing
