/*
 * Tests the three hardware identifiers against values set in the machine profile. The
 * firmware-table folder is pointed away so that only the profile answers. A serial number must be
 * a single word and not "none" in any case. A UUID must have the 8-4-4-4-12 hex form without
 * braces. The board product passes unchanged. An unreachable machine root empties all three.
 */
#include "Support/src/utilities-lib/hardware_identifiers.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/machine/profile.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "platform/wbem/hardware_facts.h"

namespace {

using pv::platform::MachineProfile;

// The identifiers come from the machine profile only: the firmware tables are pointed at
// a folder that does not exist, so the host's own /sys never answers.
class HardwareIdentifiersTest : public pv::testing::ProvisionedMachineTest {
 protected:
  void SetUp() override {
    ProvisionedMachineTest::SetUp();
    // Saved so that TearDown can restore the previous folder for later tests.
    previousDmi_ = pv::platform::wbem::DmiFolder();
    pv::platform::wbem::UseDmiFolder(MachineRoot() / "no-dmi-tables");
  }
  void TearDown() override { pv::platform::wbem::UseDmiFolder(previousDmi_); }

  // Reprovisions the machine for each case, so every lookup sees only that case's values.
  void UseHardware(const std::string& serial, const std::string& product, const std::string& uuid) {
    MachineProfile profile;
    profile.board_serial = serial;
    profile.board_product = product;
    profile.system_uuid = uuid;
    Reprovision(profile);
  }

 private:
  std::filesystem::path previousDmi_;
};

// Any blank or tab, whether leading, trailing or inside, empties the serial, and so does "none" in
// any case. "nonex" is kept because only the whole word is refused.
TEST_F(HardwareIdentifiersTest, SerialNumbersMustBeOneWordAndNotNone) {
  const struct {
    const char* value;
    const char16_t* expected;
  } cases[] = {
      {"PF2K9X7", u"PF2K9X7"},
      {"7", u"7"},
      {"To be filled by O.E.M.", u""},
      {" PF2K9X7", u""},
      {"PF2K9X7 ", u""},
      {"PF2K\t9X7", u""},
      {"None", u""},
      {"NONE", u""},
      {"none", u""},
      {"nonex", u"nonex"},
      {"", u""},  // no value at all
  };
  for (const auto& c : cases) {
    UseHardware(c.value, "B550 STEEL", "03000200-0400-0500-0006-000700080009");
    EXPECT_EQ(GetBaseBoardSerialNumber(), c.expected) << '"' << c.value << '"';
  }
}

// Hex digits of either case pass unchanged. Braces, one digit too many or too few, a misplaced
// dash or a non-hex letter empty the result.
TEST_F(HardwareIdentifiersTest, UuidsMustHaveTheEightFourFourFourTwelveHexForm) {
  const struct {
    const char* value;
    const char16_t* expected;
  } cases[] = {
      {"03000200-0400-0500-0006-000700080009", u"03000200-0400-0500-0006-000700080009"},
      {"4c4c4544-0042-3510-8047-b4c04f565331", u"4c4c4544-0042-3510-8047-b4c04f565331"},
      {"{4C4C4544-0042-3510-8047-B4C04F565331}", u""},
      {"4C4C4544-0042-3510-8047-B4C04F5653311", u""},
      {"4C4C4544-0042-3510-8047-B4C04F56533", u""},
      {"4C4C4544-0042-3510-8047B-4C04F565331", u""},
      {"4C4C4544-0042-3510-8047-B4C04F56533G", u""},
      {"4C4C454400423510-8047-B4C04F565331", u""},
      {"", u""},
  };
  for (const auto& c : cases) {
    UseHardware("PF2K9X7", "B550 STEEL", c.value);
    EXPECT_EQ(GetComputerSystemProductUuid(), c.expected) << '"' << c.value << '"';
  }
}

// Surrounding blanks and punctuation are kept as they are, unlike the serial number. An empty UUID
// stays empty.
TEST_F(HardwareIdentifiersTest, TheProductIsTakenAsItIs) {
  UseHardware("PF2K9X7", "  B550 STEEL (rev 1.x) ", "");
  EXPECT_EQ(GetBaseBoardProduct(), u"  B550 STEEL (rev 1.x) ");
  EXPECT_EQ(GetComputerSystemProductUuid(), u"");
  UseHardware("PF2K9X7", "", "");
  EXPECT_EQ(GetBaseBoardProduct(), u"");
}

TEST_F(HardwareIdentifiersTest, WithoutTheManagementServiceEveryIdentifierIsEmpty) {
  UseHardware("PF2K9X7", "B550 STEEL", "03000200-0400-0500-0006-000700080009");
  // All three identifiers come back empty, not stale.
  std::filesystem::remove_all(MachineRoot());  // an unusable machine root leaves WMI unreachable
  EXPECT_EQ(GetBaseBoardSerialNumber(), u"");
  EXPECT_EQ(GetBaseBoardProduct(), u"");
  EXPECT_EQ(GetComputerSystemProductUuid(), u"");
}

}  // namespace
