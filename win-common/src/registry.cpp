/*
 * Implements Registry as thin public wrappers over helpers in an anonymous namespace that take a
 * raw REGSAM view flag, 0 meaning the process's own view. Each helper opens or creates the key,
 * makes one Win32 call and closes the key; when a call fails after the key is open,
 * ThrowRegistryException closes the handle before raising. DeleteSection recurses through subkeys
 * deepest first, and EnumerateSubvaluesEx walks value indices until the registry reports no more.
 */
#include "win-common/src/registry.h"

#include <algorithm>
#include <cstring>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "win-common/src/throw_win_error.h"
#include "win-common/src/win_exception.h"

namespace WinCommon {
namespace {

// Key names are at most 255 characters; the buffer leaves room for the terminator.
constexpr DWORD kNameCapacity = 260;

// Any value other than View64 or View32 maps to 0, the default view.
REGSAM ViewFlag(Registry::CapacityKey view) {
  switch (view) {
    case Registry::View64:
      return KEY_WOW64_64KEY;
    case Registry::View32:
      return KEY_WOW64_32KEY;
    default:
      return 0;
  }
}

HKEY OpenKey(HKEY root, const char16_t* subKey, REGSAM access) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, subKey, 0, access, &key);
  // No key is open yet, so raising straight away leaves nothing for the caller to close.
  if (status != ERROR_SUCCESS) WINCOMMON_THROW_WIN_ERROR(static_cast<DWORD>(status));
  return key;
}

HKEY CreateKey(HKEY root, const char16_t* subKey, REGSAM access) {
  HKEY key = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) WINCOMMON_THROW_WIN_ERROR(static_cast<DWORD>(status));
  return key;
}

void SetValue(HKEY root, const char16_t* subKey, const char16_t* valueName, REGSAM view, DWORD type, const void* data,
              DWORD size) {
  // The view flag is ORed into the access mask, which is how RegCreateKeyExW selects the 32- or
  // 64-bit view.
  const HKEY key = CreateKey(root, subKey, KEY_WRITE | view);
  const LSTATUS status = RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
  if (status != ERROR_SUCCESS) Registry::ThrowRegistryException(key, static_cast<DWORD>(status));
  RegCloseKey(key);
}

bool ValueExistIn(HKEY root, const std::u16string& subKey, const std::u16string& valueName, REGSAM view) {
  const HKEY key = OpenKey(root, subKey.c_str(), KEY_READ | view);
  DWORD type = 0;
  DWORD size = 0;
  const LSTATUS status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size);
  // With no data buffer the query only reports the size, so it succeeds for any existing value;
  // ERROR_FILE_NOT_FOUND here means the key opened but has no such value.
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  Registry::ThrowRegistryException(key, static_cast<DWORD>(status));
}

bool KeyExistsIn(HKEY root, const std::u16string& subKey, REGSAM view) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ | view, &key);
  // Only a missing key reads false; access denied or any other failure raises.
  if (status == ERROR_FILE_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS) WINCOMMON_THROW_WIN_ERROR(static_cast<DWORD>(status));
  RegCloseKey(key);
  return true;
}

void LoadIntIn(HKEY root, const char16_t* subKey, const char16_t* valueName, std::int32_t& value, REGSAM view) {
  const HKEY key = OpenKey(root, subKey, KEY_READ | view);
  DWORD size = sizeof value;
  const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
  if (status != ERROR_SUCCESS) Registry::ThrowRegistryException(key, static_cast<DWORD>(status));
  RegCloseKey(key);
}

void LoadStringIn(HKEY root, const std::u16string& subKey, const std::u16string& valueName, std::u16string& value,
                  REGSAM view) {
  const HKEY key = OpenKey(root, subKey.c_str(), KEY_READ | view);
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, nullptr, &size);
  if (status != ERROR_SUCCESS) Registry::ThrowRegistryException(key, static_cast<DWORD>(status));
  // size counts bytes; an empty value returns here with `value` untouched.
  if (size == 0) {
    RegCloseKey(key);
    return;
  }
  // One unit more than the data so that text stored without its terminator ends too.
  std::u16string buffer(size / 2 + 1, u'\0');
  // Example: a 10-byte value ("abcd" and its NUL) gets a buffer of 6 units; a value that grew
  // since the first query makes this one fail and raise.
  status = RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  if (status != ERROR_SUCCESS) Registry::ThrowRegistryException(key, static_cast<DWORD>(status));
  // A value emptied between the two queries raises, with ERROR_SUCCESS as its code.
  if (size == 0) Registry::ThrowRegistryException(key, ERROR_SUCCESS);
  // c_str stops at the first NUL, so a REG_MULTI_SZ value yields only its first string.
  value.assign(buffer.c_str());
  RegCloseKey(key);
}

}  // namespace

bool Registry::ValueExist(HKEY root, const std::u16string& subKey, const std::u16string& valueName) {
  return ValueExistIn(root, subKey, valueName, 0);
}

bool Registry::ValueExistEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                            CapacityKey view) {
  return ValueExistIn(root, subKey, valueName, ViewFlag(view));
}

bool Registry::KeyExists(HKEY root, const std::u16string& subKey) { return KeyExistsIn(root, subKey, 0); }

bool Registry::KeyExistsEx(HKEY root, const std::u16string& subKey, CapacityKey view) {
  return KeyExistsIn(root, subKey, ViewFlag(view));
}

void Registry::LoadInt(HKEY root, const char16_t* subKey, const char16_t* valueName, std::int32_t& value) {
  LoadIntIn(root, subKey, valueName, value, 0);
}

void Registry::LoadIntEx(HKEY root, const char16_t* subKey, const char16_t* valueName, std::int32_t& value,
                         CapacityKey view) {
  LoadIntIn(root, subKey, valueName, value, ViewFlag(view));
}

void Registry::LoadStringW(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                           std::u16string& value) {
  LoadStringIn(root, subKey, valueName, value, 0);
}

void Registry::LoadStringEx(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                            std::u16string& value, CapacityKey view) {
  LoadStringIn(root, subKey, valueName, value, ViewFlag(view));
}

void Registry::SaveIntEx(HKEY root, const char16_t* subKey, const char16_t* valueName, std::int32_t value,
                         CapacityKey view) {
  SetValue(root, subKey, valueName, ViewFlag(view), REG_DWORD, &value, sizeof value);
}

void Registry::SaveString(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                          const std::u16string& value) {
  // The text up to its first NUL, with a terminator.
  const std::size_t length = std::min(value.find(u'\0'), value.size());
  SetValue(root, subKey.c_str(), valueName.c_str(), 0, REG_SZ, value.c_str(),
           static_cast<DWORD>((length + 1) * sizeof(char16_t)));
}

void Registry::SaveULong(HKEY root, const std::u16string& subKey, const std::u16string& valueName,
                         std::uint64_t value) {
  // SaveString and SaveULong always write in the default view.
  SetValue(root, subKey.c_str(), valueName.c_str(), 0, REG_QWORD, &value, sizeof value);
}

void Registry::DeleteKey(HKEY root, const char16_t* subKey, const char16_t* valueName) {
  // Works in the default view only, unlike the Ex functions.
  const HKEY key = OpenKey(root, subKey, KEY_WRITE);
  const LSTATUS status = RegDeleteValueW(key, valueName);
  if (status != ERROR_SUCCESS) ThrowRegistryException(key, static_cast<DWORD>(status));
  RegCloseKey(key);
}

void Registry::DeleteSection(HKEY root, const std::u16string& subKey) {
  // A key that still cannot be deleted after its subkeys are gone (access denied) is
  // tried once more from the start; that pass fails to open it or finds no subkey.
  for (;;) {
    // A key without subkeys is deleted by this first call; only a failing one is opened and
    // emptied.
    if (RegDeleteKeyW(root, subKey.c_str()) == ERROR_SUCCESS) return;

    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key);
    // A key that is already gone counts as deleted, so removing a missing section is a no-op.
    if (status == ERROR_FILE_NOT_FOUND) return;
    if (status != ERROR_SUCCESS) WINCOMMON_THROW_WIN_ERROR(static_cast<DWORD>(status));

    char16_t name[kNameCapacity];
    DWORD capacity = kNameCapacity;
    FILETIME lastWrite{};
    // A key with no subkeys that could not be deleted fails here with ERROR_NO_MORE_ITEMS.
    status = RegEnumKeyExW(key, 0, name, &capacity, nullptr, nullptr, nullptr, &lastWrite);
    if (status != ERROR_SUCCESS) ThrowRegistryException(key, static_cast<DWORD>(status));

    while (status == ERROR_SUCCESS) {
      const std::u16string child = subKey + u"\\" + name;
      try {
        DeleteSection(root, child);
      } catch (const WinException&) {
        // Raised afresh with the thread's last error, which the child's failure left.
        const DWORD failure = GetLastError();
        RegCloseKey(key);
        WINCOMMON_THROW_WIN_ERROR(failure);
      }
      // Always index 0: the previous child is gone.
      capacity = kNameCapacity;
      status = RegEnumKeyExW(key, 0, name, &capacity, nullptr, nullptr, nullptr, &lastWrite);
    }
    if (status != ERROR_NO_MORE_ITEMS) ThrowRegistryException(key, static_cast<DWORD>(status));
    RegCloseKey(key);

    status = RegDeleteKeyW(root, subKey.c_str());
    if (status == ERROR_SUCCESS) return;
    // Any failure other than access denied raises; access denied starts the loop again.
    if (status != ERROR_ACCESS_DENIED) WINCOMMON_THROW_WIN_ERROR(static_cast<DWORD>(status));
  }
}

std::shared_ptr<std::vector<std::u16string>> Registry::EnumerateSubvaluesEx(HKEY root, const std::u16string& subKey,
                                                                           CapacityKey view) {
  auto names = std::make_shared<std::vector<std::u16string>>();
  const HKEY key = OpenKey(root, subKey.c_str(), KEY_READ | ViewFlag(view));
  // index advances on every pass, skipped too-long names included, so the loop still reaches
  // ERROR_NO_MORE_ITEMS.
  for (DWORD index = 0;; ++index) {
    char16_t name[kNameCapacity];
    DWORD capacity = kNameCapacity;
    const LSTATUS status = RegEnumValueW(key, index, name, &capacity, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS) {
      // On success capacity holds the name's length without its terminator, so the string is built
      // exactly.
      names->emplace_back(name, capacity);
    } else if (status == ERROR_NO_MORE_ITEMS) {
      break;
    } else if (status != ERROR_MORE_DATA) {
      // Only a name too long for the buffer is skipped; any other failure would repeat at
      // every index and never reach the end.
      ThrowRegistryException(key, static_cast<DWORD>(status));
    }
  }
  RegCloseKey(key);
  return names;
}

void Registry::ThrowRegistryException(HKEY key, unsigned long status) {
  // The handle is closed before raising because nothing after the throw runs; callers rely on this
  // instead of closing it themselves.
  RegCloseKey(key);
  WINCOMMON_THROW_WIN_ERROR(static_cast<std::uint32_t>(status));
}

}  // namespace WinCommon
