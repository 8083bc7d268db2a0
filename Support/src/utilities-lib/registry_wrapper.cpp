/*
 * Wraps WinCommon::Registry so that each failure becomes a false or null result plus one warning
 * line naming the failing function, key and value, instead of an exception. An optional view
 * chooses the 32- or 64-bit registry and falls back to Registry::DefaultView when unset. Reads
 * first confirm the key and then the value through the wrapper's own checks, so a negative check
 * returns false before the read is tried. Binary values are read and written with the raw registry
 * API, with the view turned into an access flag. Writes other than SaveString, and the
 * enumeration, target HKEY_LOCAL_MACHINE.
 */
#include "Support/src/utilities-lib/registry_wrapper.h"

#include "Installer/src/installer/logging/log.h"
#include "Support/src/utilities-lib/system_error_text.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "win-common/src/win_exception.h"

namespace {

using WinCommon::Registry;

// Error messages in log lines are requested in English (United States).
constexpr LANGID kEnglishUnitedStates = 0x0409;

Registry::CapacityKey ViewOf(RegistryWrapper::View view) { return view.value_or(Registry::DefaultView); }

// Only the two explicit views add a WOW64 access flag; any other view adds none, leaving the
// process's own registry view.
REGSAM ViewFlag(RegistryWrapper::View view) {
  switch (ViewOf(view)) {
    case Registry::View64:
      return KEY_WOW64_64KEY;
    case Registry::View32:
      return KEY_WOW64_32KEY;
    default:
      return 0;
  }
}

// How a root key is written in a log line.
std::string RootName(HKEY root) {
  if (root == HKEY_CURRENT_USER) return "HKCU";
  if (root == HKEY_LOCAL_MACHINE) return "HKLM";
  if (root == HKEY_CLASSES_ROOT) return "HKCR";
  // Other roots are logged as the handle's numeric value.
  return std::to_string(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(root)));
}

// A Windows error code as a log line shows it: English text, or the decimal number.
struct ErrorCode {
  DWORD code;
};

// The thread's last error, read right after the call that failed.
ErrorCode LastError() { return ErrorCode{GetLastError()}; }

// Starts from the decimal code, so code 0 logs "0" without a lookup. Other codes are passed to
// GetSystemErrorTextW for English text.
Log::Message& operator<<(Log::Message& line, ErrorCode error) {
  const std::string digits = std::to_string(error.code);
  std::u16string text(digits.begin(), digits.end());
  if (error.code != 0) GetSystemErrorTextW(error.code, text, kEnglishUnitedStates);
  return line << text;
}

// The detail of a caught failure: the text it carries.
struct FailureText {
  const WinCommon::Exception& failure;
};

Log::Message& operator<<(Log::Message& line, const FailureText& text) {
  return line << WinCommon::GetErrorMessage(text.failure);
}

// A null pointer becomes an empty view, since a string_view cannot be built from null.
std::u16string_view View16(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// The one warning line of a failure: "<prefix><root>\<subKey>[\<valueName>] : <detail>",
// logged under the name of the function that failed. Never throws.
template <typename Detail>
void Warn(const char* function, const char* prefix, HKEY root, std::u16string_view subKey,
          std::optional<std::u16string_view> valueName, const Detail& detail) noexcept {
  // `function` takes the place of the usual function name, so the line names the public method
  // that failed.
  Log::Statement(Log::Module::Utilities, Log::Level::Warning, __FILE__, __LINE__, function, [&](Log::Message& line) {
    line << prefix << RootName(root) << '\\' << subKey;
    // A null value name, passed as an empty view, still prints, ending the path in a backslash.
    if (valueName) line << '\\' << *valueName;
    line << " : " << detail;
  });
}

}  // namespace

// Also serves as the key check inside ValueExist, where a failure logs under this name.
bool RegistryWrapper::KeyExists(HKEY root, const std::u16string& subKey) {
  try {
    return Registry::KeyExists(root, subKey);
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to check ", root, subKey, std::nullopt, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::KeyExistsEx(HKEY root, const std::u16string& subKey, View view) {
  try {
    return Registry::KeyExistsEx(root, subKey, ViewOf(view));
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to check ", root, subKey, std::nullopt, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::ValueExist(HKEY root, const std::u16string& subKey, const std::u16string& valueName) {
  // The key is checked first. A failing check logs as KeyExists and skips the value check.
  if (!KeyExists(root, subKey)) return false;
  try {
    return Registry::ValueExist(root, subKey, valueName);
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to check ", root, subKey, valueName, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::ValueExistEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                                   View view) {
  if (!KeyExistsEx(root, subKey, view)) return false;
  try {
    return Registry::ValueExistEx(root, subKey, valueName, ViewOf(view));
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to check ", root, subKey, valueName, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::LoadInt(HKEY root, const char16_t* subKey, const char16_t* valueName, int& value) {
  // The pointers become text for the existence check and the log line, while Registry::LoadInt
  // gets the raw pointers.
  const std::u16string key = std::u16string(View16(subKey)), name = std::u16string(View16(valueName));
  if (!ValueExist(root, key, name)) return false;
  try {
    Registry::LoadInt(root, subKey, valueName, value);
    return true;
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to read ", root, key, name, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::LoadIntEx(HKEY root, const char16_t* subKey, const char16_t* valueName, int& value, View view) {
  const std::u16string key = std::u16string(View16(subKey)), name = std::u16string(View16(valueName));
  if (!ValueExistEx(root, key, name, view)) return false;
  try {
    Registry::LoadIntEx(root, subKey, valueName, value, ViewOf(view));
    return true;
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to read ", root, key, name, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::LoadStringW(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                                  std::u16string& value) {
  if (!ValueExist(root, subKey, valueName)) return false;
  try {
    Registry::LoadStringW(root, subKey, valueName, value);
    return true;
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to read ", root, subKey, valueName, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::LoadStringEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                                   std::u16string& value, View view) {
  if (!ValueExistEx(root, subKey, valueName, view)) return false;
  try {
    Registry::LoadStringEx(root, subKey, valueName, value, ViewOf(view));
    return true;
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to read ", root, subKey, valueName, FailureText{e});
    return false;
  }
}

// With null data, only the stored size is reported into `size`. Otherwise `size` must equal the
// stored size exactly; for example, a 16-byte value read with size 32 fails with "size mismatch".
bool RegistryWrapper::LoadBinaryEx(HKEY root, const char16_t* subKey, const char16_t* valueName, char* data,
                                   DWORD& size, View view) {
  const std::u16string key = std::u16string(View16(subKey)), name = std::u16string(View16(valueName));
  if (!ValueExistEx(root, key, name, view)) return false;

  HKEY opened = nullptr;
  // The key is opened read-only with the view's flag.
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ | ViewFlag(view), &opened) != ERROR_SUCCESS) {
    Warn(__func__, "Failed to read ", root, key, name, LastError());
    return false;
  }
  struct Closer {
    HKEY key;
    // Closes the key on every return below.
    ~Closer() { RegCloseKey(key); }
  } const closer{opened};

  DWORD type = 0;
  DWORD needed = 0;
  // Passing no buffer makes the query report the value's size in `needed`.
  if (RegQueryValueExW(opened, valueName, nullptr, &type, nullptr, &needed) != ERROR_SUCCESS) {
    Warn(__func__, "Failed to read ", root, key, name, LastError());
    return false;
  }
  if (data == nullptr) {
    size = needed;
    return true;
  }
  if (size != needed) {
    Warn(__func__, "Failed to read ", root, key, name, "size mismatch");
    return false;
  }
  // On success `size` holds the number of bytes written into `data`.
  if (RegQueryValueExW(opened, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size) != ERROR_SUCCESS) {
    Warn(__func__, "Failed to read ", root, key, name, LastError());
    return false;
  }
  return true;
}

bool RegistryWrapper::LoadBinaryStringEx(HKEY root, const char16_t* subKey, const char16_t* valueName,
                                         std::string& value, View view) {
  DWORD size = 0;
  // The first call learns the size and the second reads into a buffer of that size. A value that
  // changes size between the two calls fails the second one.
  if (!LoadBinaryEx(root, subKey, valueName, nullptr, size, view)) return false;
  std::string bytes(size, '\0');
  if (!LoadBinaryEx(root, subKey, valueName, bytes.data(), size, view)) return false;
  // Trims the buffer to the byte count the read reported.
  bytes.resize(size);
  // `value` is replaced only when both reads succeed.
  value = std::move(bytes);
  return true;
}

bool RegistryWrapper::SaveBinaryEx(const char16_t* subKey, const char16_t* valueName, const char* data, DWORD size,
                                   View view) {
  const std::u16string_view key = View16(subKey), name = View16(valueName);
  HKEY opened = nullptr;
  // Creates the key under HKEY_LOCAL_MACHINE if it is missing, or opens it, with write access in
  // the chosen view.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | ViewFlag(view),
                      nullptr, &opened, nullptr) != ERROR_SUCCESS) {
    Warn(__func__, "Failed to write ", HKEY_LOCAL_MACHINE, key, name, LastError());
    return false;
  }
  const bool written =
      RegSetValueExW(opened, valueName, 0, REG_BINARY, reinterpret_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  if (!written) Warn(__func__, "Failed to write ", HKEY_LOCAL_MACHINE, key, name, LastError());
  // The key is closed whether or not the write worked.
  RegCloseKey(opened);
  return written;
}

bool RegistryWrapper::SaveIntEx(const char16_t* subKey, const char16_t* valueName, int value, View view) {
  try {
    Registry::SaveIntEx(HKEY_LOCAL_MACHINE, subKey, valueName, value, ViewOf(view));
    return true;
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to write ", HKEY_LOCAL_MACHINE, View16(subKey), View16(valueName), FailureText{e});
    return false;
  }
}

bool RegistryWrapper::SaveULong(const std::u16string& subKey, const std::u16string& valueName, std::uint64_t value) {
  try {
    // Takes no view, so none is passed to Registry::SaveULong.
    Registry::SaveULong(HKEY_LOCAL_MACHINE, subKey, valueName, value);
    return true;
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to write ", HKEY_LOCAL_MACHINE, subKey, valueName, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::SaveString(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                                 const std::u16string& value) {
  try {
    Registry::SaveString(root, subKey, valueName, value);
    return true;
  } catch (const WinCommon::Exception& e) {
    // Logged as "Failed to save", unlike the other writes.
    Warn(__func__, "Failed to save ", root, subKey, valueName, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::DeleteSection(HKEY root, const std::u16string& subKey) {
  try {
    Registry::DeleteSection(root, subKey);
    return true;
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to delete ", root, subKey, std::nullopt, FailureText{e});
    return false;
  }
}

bool RegistryWrapper::DeleteKey(HKEY root, const char16_t* subKey, const char16_t* valueName) {
  try {
    Registry::DeleteKey(root, subKey, valueName);
    return true;
  } catch (const WinCommon::Exception& e) {
    // A null valueName still prints the trailing separator.
    Warn(__func__, "Failed to delete ", root, View16(subKey), View16(valueName), FailureText{e});
    return false;
  }
}

std::shared_ptr<std::vector<std::u16string>> RegistryWrapper::EnumerateSubvaluesEx(const std::u16string& subKey,
                                                                                  View view) {
  try {
    return Registry::EnumerateSubvaluesEx(HKEY_LOCAL_MACHINE, subKey, ViewOf(view));
  } catch (const WinCommon::Exception& e) {
    Warn(__func__, "Failed to enumerate ", HKEY_LOCAL_MACHINE, subKey, std::nullopt, FailureText{e});
    // A failure gives nullptr rather than an empty list, so callers must check for null before
    // using the result.
    return nullptr;
  }
}
