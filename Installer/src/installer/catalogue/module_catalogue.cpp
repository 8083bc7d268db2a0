/*
 * Answers lookups over the fixed module table: by single flag, by id, by upgrade code, or a
 * module's id when it is in a selection bitmask. Each lookup scans the four records in flag order.
 * Only a value equal to one record's flag is found, so combined masks and zero never match. Misses
 * give an empty string or 0, except in ModuleCatalogueAt, which throws.
 */
#include "Installer/src/installer/catalogue/module_catalogue.h"

#include <stdexcept>

namespace ZundInstaller {
namespace {

// Returns a pointer into the constexpr table, which lives for the whole program.
const ModuleInfo* Find(std::uint32_t flag) {
  for (const auto& module : kModuleCatalogue) {
    if (module.flag == flag) return &module;
  }
  return nullptr;
}

}  // namespace

const ModuleInfo& ModuleCatalogueAt(ModuleFlag flag) {
  const auto* module = Find(flag);
  if (!module) throw std::out_of_range("no module has the flag " + std::to_string(flag));
  return *module;
}

std::u16string GetModuleIdIfSelected(std::uint32_t flag, std::uint32_t modules) {
  const auto* module = Find(flag);
  // Example: Ocr (4) with modules 0xB gives 0xB & 4 = 0, so the result is empty.
  return module && (modules & flag) == flag ? std::u16string(module->id) : std::u16string();
}

std::uint32_t GetModuleFlagById(std::u16string_view id) {
  for (const auto& module : kModuleCatalogue) {
    if (module.id == id) return module.flag;
  }
  return 0;
}

std::u16string GetModuleIdByGuid(std::u16string_view guid) {
  if (guid.empty()) return {};
  for (const auto& module : kModuleCatalogue) {
    if (module.upgradeCodeX86 == guid || module.upgradeCodeX64 == guid) return std::u16string(module.id);
  }
  return {};
}

std::u16string GetModuleUpgradeCodeX64(std::uint32_t flag) {
  const auto* module = Find(flag);
  return module ? std::u16string(module->upgradeCodeX64) : std::u16string();
}

std::u16string GetModuleUpgradeCodeX86(std::uint32_t flag) {
  const auto* module = Find(flag);
  return module ? std::u16string(module->upgradeCodeX86) : std::u16string();
}

std::u16string GetModuleUpgradeCode(std::uint32_t flag, bool is64BitWindows) {
  return is64BitWindows ? GetModuleUpgradeCodeX64(flag) : GetModuleUpgradeCodeX86(flag);
}

}  // namespace ZundInstaller
