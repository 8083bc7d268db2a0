#pragma once

// Registry access of the maker's Windows library: each function opens (or creates) one
// key, does one thing with it, closes it again and raises WinCommon::WinException for any
// failure. Functions ending in Ex take the registry view to work in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/include/win_types.h"

namespace WinCommon {

class Registry {
 public:
  // The registry view a call works in. Any value other than these acts as DefaultView.
  enum CapacityKey : int {
    DefaultView = 0,  // the process's own view
    View64 = 1,       // the 64-bit view (KEY_WOW64_64KEY)
    View32 = 2,       // the 32-bit view (KEY_WOW64_32KEY)
  };

  // true when the value exists; false when the key has no such value. A key that cannot
  // be opened (a missing one included) raises.
  static bool ValueExist(HKEY root, const std::u16string& subKey, const std::u16string& valueName);
  static bool ValueExistEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                           CapacityKey view);

  // true when the key opens for reading, false when it does not exist.
  static bool KeyExists(HKEY root, const std::u16string& subKey);
  static bool KeyExistsEx(HKEY root, const std::u16string& subKey, CapacityKey view);

  // Reads at most 4 bytes of the value straight into `value`, whatever its type: longer
  // data raises ERROR_MORE_DATA, shorter data changes only its own leading bytes.
  static void LoadInt(HKEY root, const char16_t* subKey, const char16_t* valueName, std::int32_t& value);
  static void LoadIntEx(HKEY root, const char16_t* subKey, const char16_t* valueName, std::int32_t& value,
                        CapacityKey view);

  // Reads the value as UTF-16 text up to its first NUL, whatever its type. An empty value
  // leaves `value` as it was.
  static void LoadStringW(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                          std::u16string& value);
  static void LoadStringEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                           std::u16string& value, CapacityKey view);

  // Writers create the key (and the missing keys on its path).
  static void SaveIntEx(HKEY root, const char16_t* subKey, const char16_t* valueName, std::int32_t value,
                        CapacityKey view);  // REG_DWORD
  static void SaveString(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                         const std::u16string& value);  // REG_SZ with its terminator
  static void SaveULong(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                        std::uint64_t value);  // REG_QWORD

  // Deletes the value `valueName` of the key (not a key); a missing key or value raises.
  static void DeleteKey(HKEY root, const char16_t* subKey, const char16_t* valueName);

  // Deletes the key with everything below it, deepest first; a missing key is no error.
  static void DeleteSection(HKEY root, const std::u16string& subKey);

  // The names of the key's values in the registry's order; never null.
  static std::shared_ptr<std::vector<std::u16string>> EnumerateSubvaluesEx(HKEY root, const std::u16string& subKey,
                                                                          CapacityKey view);

  // Closes `key`, then raises for `status`.
  [[noreturn]] static void ThrowRegistryException(HKEY key, unsigned long status);
};

}  // namespace WinCommon
