/*
 * Tests ShellExecuteW and SHChangeNotify through the records they leave in the machine root.
 * Successful opens of a file, an address, and a relative name with a working directory are
 * recorded with their verb, file, parameters, directory and show value. Failures return the
 * shell's SE_ERR codes with a matching last error and record nothing. Change notifications are
 * recorded as well, and with no machine root the call fails with ERROR_NOT_READY.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/machine/provision.h"
#include "platform/shell32/shell_records.h"
#include "tests/support/machine_root.h"

namespace pv::testing {
namespace {

using pv::platform::ReadShellExecuteRecords;

// Calls ShellExecuteW with no owner window and casts its HINSTANCE result to INT_PTR, because
// values above 32 mean success and smaller ones are SE_ERR codes; null arguments are passed
// through, and the records keep them apart from empty strings.
INT_PTR Execute(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters = nullptr, LPCWSTR directory = nullptr,
                INT show = SW_SHOWNORMAL) {
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file, parameters, directory, show));
}

class ShellExecuteTest : public MachineRootTest {
 protected:
  void SetUp() override {
    // Each test gets the provisioned folders plus a small JSON file to open.
    pv::platform::ProvisionMachineFolders(MachineRoot());
    std::ofstream(MachineRoot() / "c/ProgramData/app-config.json") << "{}";
  }
};

TEST_F(ShellExecuteTest, OpenedFilesAndAddressesAreRecorded) {
  EXPECT_GT(Execute(u"open", u"C:\\ProgramData\\app-config.json"), 32);
  EXPECT_GT(Execute(u"open", u"https://example.test/thanks?guid=1&eventTime=2", nullptr, nullptr, SW_SHOWNA), 32);
  // A relative file name with a working directory; no verb means the default action, and it is
  // recorded as an absent verb.
  EXPECT_GT(Execute(nullptr, u"app-config.json", u"-x", u"C:\\ProgramData"), 32);

  // Records come back in call order, one for each successful call.
  const auto records = ReadShellExecuteRecords(MachineRoot());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].verb, u"open");
  EXPECT_EQ(records[0].file, u"C:\\ProgramData\\app-config.json");
  EXPECT_EQ(records[0].parameters, std::nullopt);
  EXPECT_EQ(records[0].directory, std::nullopt);
  EXPECT_EQ(records[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(records[1].file, u"https://example.test/thanks?guid=1&eventTime=2");
  EXPECT_EQ(records[1].show, SW_SHOWNA);
  EXPECT_EQ(records[2].verb, std::nullopt);
  EXPECT_EQ(records[2].parameters, u"-x");
  EXPECT_EQ(records[2].directory, u"C:\\ProgramData");
}

TEST_F(ShellExecuteTest, FailuresReturnTheShellsCodesAndRecordNothing) {
  // A folder missing on drive C still counts as file not found, and only the unknown drive Q gives
  // path not found; an empty name is file not found, and an unsupported verb or address scheme has
  // no association.
  const struct {
    const char16_t* verb;
    const char16_t* file;
    INT_PTR result;
    DWORD error;
  } cases[] = {
      {u"open", u"C:\\ProgramData\\missing.json", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {u"open", u"C:\\Program Files (x86)\\PDF Parvantel 9\\parvantel.exe", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {u"open", u"Q:\\setup.exe", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {u"open", u"", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {u"print", u"C:\\ProgramData\\app-config.json", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
      {u"open", u"gopher://example.test/", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
  };
  for (const auto& c : cases) {
    // Cleared first so that the expected error must be set by this call.
    SetLastError(0);
    EXPECT_EQ(Execute(c.verb, c.file), c.result);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(ReadShellExecuteRecords(MachineRoot()).empty());
}

TEST_F(ShellExecuteTest, ChangeNotificationsAreRecorded) {
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH | SHCNF_FLUSHNOWAIT, nullptr, nullptr);
  SHChangeNotify(0x2, SHCNF_PATHW, u"C:\\Users\\Public\\Desktop\\PDF Parvantel 9.lnk", nullptr);
  // Null items are recorded as absent, and a path item given with SHCNF_PATHW is kept as its text.
  const auto records = pv::platform::ReadChangeNotifyRecords(MachineRoot());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].event, SHCNE_ASSOCCHANGED);
  EXPECT_EQ(records[0].flags, 0x3000u);
  EXPECT_EQ(records[0].item1, std::nullopt);
  EXPECT_EQ(records[1].item1, u"C:\\Users\\Public\\Desktop\\PDF Parvantel 9.lnk");
  EXPECT_EQ(records[1].item2, std::nullopt);
}

TEST(ShellExecuteWithoutMachine, FailsWithoutCrashing) {
  TempMachineRoot root;
  // Removing the folder right after the temporary root is made leaves the calls with no machine to
  // use.
  std::filesystem::remove_all(root.Path());
  // With no machine the result is 0 rather than an SE_ERR code, and the last error is
  // ERROR_NOT_READY.
  EXPECT_EQ(Execute(u"open", u"https://example.test/"), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);  // reports on stderr, returns
}

}  // namespace
}  // namespace pv::testing
