#pragma once

// The installer's road to the registry. No registry failure leaves these functions as an
// exception: a failure becomes one warning line in the run log and a neutral result
// (false or an empty pointer). Every read checks first that the key and the value exist,
// so a setting that was never written reads as false without a log line; output
// arguments are then left untouched.
//
// Functions ending in Ex take the registry view; an empty one is the process's own view.
// SaveIntEx, SaveULong, SaveBinaryEx and EnumerateSubvaluesEx work under
// HKEY_LOCAL_MACHINE.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/win_types.h"
#include "win-common/src/registry.h"

class RegistryWrapper {
 public:
  using View = std::optional<WinCommon::Registry::CapacityKey>;

  static bool KeyExists(HKEY root, const std::u16string& subKey);
  static bool KeyExistsEx(HKEY root, const std::u16string& subKey, View view);
  static bool ValueExist(HKEY root, const std::u16string& subKey, const std::u16string& valueName);
  static bool ValueExistEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName, View view);

  static bool LoadInt(HKEY root, const char16_t* subKey, const char16_t* valueName, int& value);
  static bool LoadIntEx(HKEY root, const char16_t* subKey, const char16_t* valueName, int& value, View view);
  static bool LoadStringW(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                          std::u16string& value);
  static bool LoadStringEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                           std::u16string& value, View view);

  // The raw bytes of a value of any type. Called with a null `data` it stores the value's
  // size in `size`; called with a buffer, `size` must be exactly that size.
  static bool LoadBinaryEx(HKEY root, const char16_t* subKey, const char16_t* valueName, char* data, DWORD& size,
                           View view);
  // All bytes of the value, zero bytes included.
  static bool LoadBinaryStringEx(HKEY root, const char16_t* subKey, const char16_t* valueName, std::string& value,
                                 View view);

  static bool SaveBinaryEx(const char16_t* subKey, const char16_t* valueName, const char* data, DWORD size,
                           View view);  // REG_BINARY
  static bool SaveIntEx(const char16_t* subKey, const char16_t* valueName, int value, View view);  // REG_DWORD
  static bool SaveULong(const std::u16string& subKey, const std::u16string& valueName,
                        std::uint64_t value);  // REG_QWORD
  static bool SaveString(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                         const std::u16string& value);  // REG_SZ

  // The key with all its subkeys; a key that is not there counts as deleted.
  static bool DeleteSection(HKEY root, const std::u16string& subKey);
  // The value `valueName` of the key.
  static bool DeleteKey(HKEY root, const char16_t* subKey, const char16_t* valueName);

  // The names of the key's values; empty pointer on failure.
  static std::shared_ptr<std::vector<std::u16string>> EnumerateSubvaluesEx(const std::u16string& subKey, View view);
};
