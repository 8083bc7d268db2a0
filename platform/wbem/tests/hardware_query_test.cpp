/*
 * Checks WMI hardware queries end to end through AskWmi, which runs COM, the locator, ROOT\CIMV2
 * and one query. The fixture points the DMI folder at an absent folder inside the machine root and
 * restores the old folder afterwards. WriteDmi creates that folder only when a test needs firmware
 * values. Provisioning the machine folders is what lets the locator connect, so a test that skips
 * it sees the connection fail.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/include/wbemcli.h"
#include "platform/machine/provision.h"
#include "platform/wbem/hardware_facts.h"
#include "platform/wbem/tests/wmi_client.h"
#include "tests/support/machine_root.h"

namespace pv::testing {
namespace {

using pv::platform::MachineProfile;

class HardwareQueryTest : public MachineRootTest {
 protected:
  // The previous folder is saved before the swap so that TearDown can restore it for later tests.
  void SetUp() override {
    previous_dmi_ = pv::platform::wbem::DmiFolder();
    dmi_ = MachineRoot() / "fake-sys-dmi";
    pv::platform::wbem::UseDmiFolder(dmi_);  // absent until a test writes a file: /sys unreadable
  }
  void TearDown() override { pv::platform::wbem::UseDmiFolder(previous_dmi_); }

  void Provision(const MachineProfile& profile) { pv::platform::ProvisionMachineFolders(MachineRoot(), profile); }

  // Text is written exactly as given, line break included, so the reader's trimming is exercised.
  void WriteDmi(const char* file, const std::string& text) {
    std::filesystem::create_directories(dmi_);
    std::ofstream(dmi_ / file) << text;
  }

  std::filesystem::path dmi_;

 private:
  std::filesystem::path previous_dmi_;
};

MachineProfile ProfileWithHardware() {
  MachineProfile profile;
  profile.board_serial = "PF2K9X7";
  profile.board_product = "B550 STEEL";
  profile.system_uuid = "03000200-0400-0500-0006-000700080009";
  return profile;
}

// With no DMI folder, every answer comes from the profile. The last case shows that keywords,
// class and property names match in any case.
TEST_F(HardwareQueryTest, ProfileAnswersWhenTheFirmwareTablesCannotBeRead) {
  Provision(ProfileWithHardware());
  const struct {
    const char* query;
    const char16_t* property;
    const char16_t* value;
  } cases[] = {
      {"SELECT * FROM Win32_BaseBoard", u"SerialNumber", u"PF2K9X7"},
      {"SELECT * FROM Win32_BaseBoard", u"Product", u"B550 STEEL"},
      {"SELECT * FROM Win32_ComputerSystemProduct", u"UUID", u"03000200-0400-0500-0006-000700080009"},
      {"select uuid from win32_computersystemproduct", u"Uuid", u"03000200-0400-0500-0006-000700080009"},
  };
  for (const auto& c : cases) {
    const auto answer = AskWmi(c.query, c.property);
    EXPECT_EQ(answer.connect, S_OK) << c.query;
    EXPECT_EQ(answer.query, WBEM_S_NO_ERROR) << c.query;
    EXPECT_EQ(answer.objects, 1u) << c.query;
    EXPECT_EQ(answer.type, VT_BSTR) << c.query;
    EXPECT_EQ(answer.text, c.value) << c.query;
  }
}

// Firmware files override the profile. The serial keeps its spaces and loses only the line break,
// and the UUID is upper-cased.
TEST_F(HardwareQueryTest, ReadableFirmwareTablesWinAndTheUuidIsShownInUpperCase) {
  Provision(ProfileWithHardware());
  WriteDmi("board_serial", "  spaced serial \n");
  WriteDmi("board_name", "X570-PRO\n");
  WriteDmi("product_uuid", "4c4c4544-0042-3510-8047-b4c04f565331\n");
  EXPECT_EQ(AskWmi("SELECT * FROM Win32_BaseBoard", u"SerialNumber").text, u"  spaced serial ");
  EXPECT_EQ(AskWmi("SELECT * FROM Win32_BaseBoard", u"Product").text, u"X570-PRO");
  EXPECT_EQ(AskWmi("SELECT * FROM Win32_ComputerSystemProduct", u"UUID").text,
            u"4C4C4544-0042-3510-8047-B4C04F565331");
}

// With an empty profile, a blank serial file and a missing UUID file both give VT_NULL with
// success. A property the class lacks gives WBEM_E_NOT_FOUND and leaves the VARIANT as VT_EMPTY.
TEST_F(HardwareQueryTest, UnknownValuesAreNullAndUnknownPropertiesNotFound) {
  Provision(MachineProfile{});  // no hardware facts in the profile
  WriteDmi("board_serial", "\n");  // the firmware left it blank
  const auto serial = AskWmi("SELECT * FROM Win32_BaseBoard", u"SerialNumber");
  EXPECT_EQ(serial.get, WBEM_S_NO_ERROR);
  EXPECT_EQ(serial.type, VT_NULL);
  EXPECT_EQ(AskWmi("SELECT * FROM Win32_ComputerSystemProduct", u"UUID").type, VT_NULL);

  const auto missing = AskWmi("SELECT * FROM Win32_BaseBoard", u"Manufacturer");
  EXPECT_EQ(missing.get, WBEM_E_NOT_FOUND);
  EXPECT_EQ(missing.type, VT_EMPTY);
  // A property the query did not select is not on the object.
  EXPECT_EQ(AskWmi("SELECT Product FROM Win32_BaseBoard", u"SerialNumber").get, WBEM_E_NOT_FOUND);
}

TEST_F(HardwareQueryTest, QueriesThisMachineCannotAnswerAreRefused) {
  Provision(ProfileWithHardware());
  const struct {
    const char* query;
    HRESULT expected;
  } cases[] = {
      {"SELECT * FROM Win32_Bios", WBEM_E_INVALID_CLASS},
      {"SELECT * Win32_BaseBoard", WBEM_E_INVALID_QUERY},
      {"SELECT Colour FROM Win32_BaseBoard", WBEM_E_INVALID_QUERY},
      {"SELECT * FROM Win32_BaseBoard WHERE Product = 'unterminated", WBEM_E_INVALID_QUERY},
      {"", WBEM_E_INVALID_QUERY},
  };
  // Only the ExecQuery result is checked. An unknown class gives WBEM_E_INVALID_CLASS, and bad
  // syntax or an unknown selected property gives WBEM_E_INVALID_QUERY.
  for (const auto& c : cases) EXPECT_EQ(AskWmi(c.query, u"Product").query, c.expected) << c.query;
}

// Without Provision the locator cannot load a profile, so it answers with
// RPC_S_SERVER_UNAVAILABLE.
TEST_F(HardwareQueryTest, NoConnectionWithoutAProvisionedMachine) {
  // The root exists but holds no machine: WMI cannot be reached.
  EXPECT_EQ(AskWmi("SELECT * FROM Win32_BaseBoard", u"Product").connect,
            HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
}

// Drives the client steps by hand to reach failures that AskWmi never produces.
TEST_F(HardwareQueryTest, ConnectionArgumentsAndSecurityCalls) {
  Provision(ProfileWithHardware());
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  IWbemLocator* locator = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                             reinterpret_cast<void**>(&locator)),
            S_OK);
  IWbemServices* services = nullptr;
  const BSTR other = SysAllocString(u"ROOT\\DEFAULT");
  // A namespace other than ROOT\CIMV2 is refused, and services stays null.
  EXPECT_EQ(locator->ConnectServer(other, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services),
            WBEM_E_INVALID_NAMESPACE);
  EXPECT_EQ(services, nullptr);
  SysFreeString(other);

  const BSTR cimv2 = SysAllocString(u"root\\cimv2");
  ASSERT_EQ(locator->ConnectServer(cimv2, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services), S_OK);
  SysFreeString(cimv2);
  // Authentication level 7 lies above RPC_C_AUTHN_LEVEL_PKT_PRIVACY, so the services' SetBlanket
  // refuses it.
  EXPECT_EQ(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, 7,
                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
            E_INVALIDARG);
  // Only objects that reach another party take a blanket.
  EXPECT_EQ(CoSetProxyBlanket(locator, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
            E_NOINTERFACE);

  const BSTR language = SysAllocString(u"SQL");
  const BSTR query = SysAllocString(u"SELECT * FROM Win32_BaseBoard");
  IEnumWbemClassObject* found = nullptr;
  // The language is checked before the query text, so a valid query given as "SQL" is still
  // refused, and found stays null.
  EXPECT_EQ(services->ExecQuery(language, query, 0x30, nullptr, &found), WBEM_E_INVALID_QUERY_TYPE);
  EXPECT_EQ(found, nullptr);
  SysFreeString(language);
  SysFreeString(query);
  services->Release();
  locator->Release();

  // Process security is set once; the program's later calls find it too late.
  const HRESULT first = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  // Either result is accepted because the flag is process-wide. The ConnectCimv2 calls of earlier
  // tests may already have set it.
  EXPECT_TRUE(first == S_OK || first == RPC_E_TOO_LATE);
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
            RPC_E_TOO_LATE);
  CoUninitialize();
  // After CoUninitialize the apartment check fails first, so the answer is CO_E_NOTINITIALIZED
  // rather than RPC_E_TOO_LATE.
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
            CO_E_NOTINITIALIZED);
}

}  // namespace
}  // namespace pv::testing
