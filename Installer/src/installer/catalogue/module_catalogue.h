#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZundInstaller {

// One module by one bit; a set of modules is the bitwise OR of flags (0xF: all four).
enum ModuleFlag : std::uint32_t { Main = 1, Edit = 2, Ocr = 4, OcrTess = 8 };

struct ModuleInfo {
  ModuleFlag flag;
  // Name in command-line module lists, settings, statistics and the download URL.
  std::u16string_view id;
  // First part of the module's package file names.
  std::u16string_view msiPrefix;
  // MSI upgrade codes of the module's 64-bit and 32-bit packages.
  std::u16string_view upgradeCodeX64;
  std::u16string_view upgradeCodeX86;
};

// The four modules, in flag order.
inline constexpr std::array<ModuleInfo, 4> kModuleCatalogue = {{
    {Main, u"main", u"pdf-parvantel9-startup-", u"{A41A5AE1-EBCA-47A7-91C6-BFB1A1BFA12B}",
     u"{5B32681B-8990-44C8-9FCA-3DE548A42135}"},
    {Edit, u"edit", u"pdf-parvantel9-edit-module-", u"{A9DC500C-4567-4A9A-9431-D4455F1FC19B}",
     u"{1D69582B-E7EA-492C-BD5D-5D1CC3B230E7}"},
    {Ocr, u"ocr", u"pdf-parvantel9-ocr-module-", u"{CF31322F-F55B-40E7-A705-2A175536C8D0}",
     u"{B2E95EA4-4F37-4834-AC04-AC3A76DD0684}"},
    {OcrTess, u"ocr-tess", u"pdf-parvantel9-ocr-tess-module-", u"{AB64C5F8-049E-4D43-8485-342139F203D1}",
     u"{F3E919B0-4E9E-41FC-B52C-329940EC4D79}"},
}};

// The record of `flag`; throws std::out_of_range for a value that is not one flag.
const ModuleInfo& ModuleCatalogueAt(ModuleFlag flag);

// The flag's id when `flag` is one module and all its bits are in `modules`; else "".
std::u16string GetModuleIdIfSelected(std::uint32_t flag, std::uint32_t modules);
// The flag of the module whose id equals `id` exactly; 0 when none does.
std::uint32_t GetModuleFlagById(std::u16string_view id);
// The id of the first module (in flag order) whose 32-bit, then 64-bit upgrade code
// equals `guid` exactly; "" when none does.
std::u16string GetModuleIdByGuid(std::u16string_view guid);
// The upgrade codes of one module; "" for a value that is not one flag.
std::u16string GetModuleUpgradeCodeX64(std::uint32_t flag);
std::u16string GetModuleUpgradeCodeX86(std::uint32_t flag);
// The upgrade code for the bitness of Windows.
std::u16string GetModuleUpgradeCode(std::uint32_t flag, bool is64BitWindows);

}  // namespace ZundInstaller
