/*
 * Checks that the module table holds four one-bit flags in rising order, with distinct ids,
 * distinct codes and file prefixes that do not overlap. Also checks that every lookup matches only
 * exactly and answers a miss with an empty string, 0 or an exception.
 */
#include "Installer/src/installer/catalogue/module_catalogue.h"

#include <set>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace ZundInstaller {
namespace {

TEST(ModuleCatalogue, HoldsFourDistinctModulesInFlagOrder) {
  std::set<std::u16string_view> ids, codes;
  std::uint32_t previous = 0;
  for (const auto& module : kModuleCatalogue) {
    EXPECT_GT(module.flag, previous);
    // A power of two has no bits in common with itself minus one: 4 & 3 = 0, while 3 & 2 = 2.
    EXPECT_EQ(module.flag & (module.flag - 1), 0u);  // one bit
    previous = module.flag;
    // Comparing addresses shows the lookup returns a reference into the table itself.
    EXPECT_EQ(&ModuleCatalogueAt(module.flag), &module);
    ids.insert(module.id);
    EXPECT_TRUE(module.msiPrefix.ends_with(u"-"));
    for (const auto code : {module.upgradeCodeX64, module.upgradeCodeX86}) {
      // A braced GUID is 32 hex digits, four hyphens and two braces: 38 characters.
      EXPECT_EQ(code.size(), 38u);
      codes.insert(code);
    }
    // A package is recognised by the prefix it contains, so no prefix may hide in another.
    for (const auto& other : kModuleCatalogue) {
      if (&other != &module) {
        EXPECT_EQ(other.msiPrefix.find(module.msiPrefix), std::u16string_view::npos);
      }
    }
  }
  EXPECT_EQ(ids.size(), 4u);
  // Four modules with two codes each, all distinct.
  EXPECT_EQ(codes.size(), 8u);
  // 3 is Main | Edit, a set rather than one flag, so no record matches.
  EXPECT_THROW(ModuleCatalogueAt(static_cast<ModuleFlag>(3)), std::out_of_range);
  EXPECT_THROW(ModuleCatalogueAt(static_cast<ModuleFlag>(0)), std::out_of_range);
}

TEST(ModuleCatalogue, AnswersLookupsExactlyOrEmpty) {
  EXPECT_EQ(GetModuleFlagById(u"main"), 1u);
  EXPECT_EQ(GetModuleFlagById(u"ocr-tess"), 8u);
  EXPECT_EQ(GetModuleFlagById(u"Main"), 0u);
  EXPECT_EQ(GetModuleFlagById(u"ocr-tess "), 0u);
  EXPECT_EQ(GetModuleFlagById(u""), 0u);

  // 0xB is Main | Edit | OcrTess and lacks Ocr; 3, 16 and 0 are not single catalogue flags, so
  // each gives an empty id.
  const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::u16string>> selected = {
      {OcrTess, 0xF, u"ocr-tess"}, {3, 0xF, u""}, {Ocr, 0xB, u""}, {Edit, 0x2, u"edit"}, {16, 0xFF, u""}, {0, 0xF, u""},
  };
  for (const auto& [flag, set, id] : selected) EXPECT_EQ(GetModuleIdIfSelected(flag, set), id) << flag << "/" << set;

  EXPECT_EQ(GetModuleIdByGuid(u"{1D69582B-E7EA-492C-BD5D-5D1CC3B230E7}"), u"edit");
  EXPECT_EQ(GetModuleIdByGuid(u"{AB64C5F8-049E-4D43-8485-342139F203D1}"), u"ocr-tess");
  // Comparison is exact, so the same code in lower case is not found.
  EXPECT_EQ(GetModuleIdByGuid(u"{1d69582b-e7ea-492c-bd5d-5d1cc3b230e7}"), u"");
  EXPECT_EQ(GetModuleIdByGuid(u""), u"");

  EXPECT_EQ(GetModuleUpgradeCode(Ocr, true), u"{CF31322F-F55B-40E7-A705-2A175536C8D0}");
  EXPECT_EQ(GetModuleUpgradeCode(Ocr, false), u"{B2E95EA4-4F37-4834-AC04-AC3A76DD0684}");
  EXPECT_EQ(GetModuleUpgradeCodeX86(16), u"");
  EXPECT_EQ(GetModuleUpgradeCodeX64(0), u"");
}

}  // namespace
}  // namespace ZundInstaller
