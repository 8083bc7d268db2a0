/*
 * Checks PathFileExistsW on a provisioned machine holding one JSON file: names match in any case,
 * folders count as existing, and a miss sets file not found or path not found, depending on
 * whether the folder exists.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/shlwapi.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

class PathFileExistsTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot());
    std::ofstream(MachineRoot() / "c/ProgramData/app-config.json") << "{}";
  }
};

TEST_F(PathFileExistsTest, FilesAndFoldersInAnyCase) {
  const struct {
    const char16_t* path;
    BOOL exists;
    DWORD error;
  } cases[] = {
      {u"C:\\ProgramData\\app-config.json", TRUE, 0},
      {u"c:\\programdata\\APP-CONFIG.JSON", TRUE, 0},
      {u"C:\\ProgramData", TRUE, 0},
      {u"C:\\ProgramData\\missing.json", FALSE, ERROR_FILE_NOT_FOUND},
      {u"C:\\Missing\\missing.json", FALSE, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& test : cases) {
    // Cleared first so that the expected error must come from this call; on success the last error
    // is not checked.
    SetLastError(0);
    EXPECT_EQ(PathFileExistsW(test.path), test.exists);
    if (!test.exists) {
      EXPECT_EQ(GetLastError(), test.error);
    }
  }
}

}  // namespace
}  // namespace pv::platform
