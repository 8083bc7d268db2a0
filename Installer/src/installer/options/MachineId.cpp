/*
 * Builds a GUID-shaped text from two FNV-1a hashes of the computer name, so it stays stable for
 * one name. When hardwarePart is set, the last group is all zeros.
 */
#include "Installer/src/installer/options/MachineId.h"

#include <cstdint>
#include <cstdio>

#include "platform/include/kernel32.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

namespace {

// FNV-1a over the name's UTF-16 units: stable across builds and runs.
std::uint64_t Fnv1a(const std::u16string& text, std::uint64_t seed) {
  // Seeded per call, so two different seeds over the same text give two independent 64-bit values.
  std::uint64_t hash = seed;
  for (const char16_t unit : text) {
    hash ^= static_cast<std::uint64_t>(unit);
    // The 64-bit FNV prime.
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

}  // namespace

std::u16string GetMachineId(bool hardwarePart) {
  char16_t name[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  // A failed call gives an empty name, and each hash then equals its seed.
  const std::u16string computer = GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string();
  const std::uint64_t high = Fnv1a(computer, 0xCBF29CE484222325ULL);
  // The 64-bit FNV offset basis with its two 32-bit halves swapped.
  const std::uint64_t low = Fnv1a(computer, 0x84222325CBF29CE4ULL);
  const unsigned long long last = hardwarePart ? 0ULL : (low & 0xFFFFFFFFFFFFULL);
  char text[40];
  // The groups take 32, 16, 16 and 16 bits from the hashes plus the 48-bit last group, giving 36
  // characters that fit the 40-byte buffer. For an empty name without hardwarePart the result is
  // "CBF29CE4-8422-2325-8422-2325CBF29CE4".
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48), last);
  return pv::platform::ToUtf16(text);
}

}  // namespace ZundInstaller
