/*
 * Wraps the Win32 registry calls that the journal's undo and the service use for keys and values.
 * Each call maps a root number to a predefined HKEY and opens the key in the 64- or 32-bit view
 * that the path names. Failures throw RegistryAccessError carrying the key's display name and the
 * status code. ReadValue captures a value's state, and RestoreValue puts such a state back,
 * deleting the value if it did not exist.
 */
#include "platform/msi/engine/registry_access.h"

#include "platform/machine/text.h"

namespace pv::platform::msi_engine {
namespace {

// Any other number, -1 included, maps to HKEY_LOCAL_MACHINE.
HKEY RootKey(int root) {
  switch (root) {
    case 0: return HKEY_CLASSES_ROOT;
    case 1: return HKEY_CURRENT_USER;
    case 3: return HKEY_USERS;
    default: return HKEY_LOCAL_MACHINE;
  }
}

// One of the two view flags is always passed, so the view is chosen by the path alone.
REGSAM View(const RegistryKeyPath& key) { return key.view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

// For example "creating key HKEY_LOCAL_MACHINE\Software\X failed with 5".
[[noreturn]] void Fail(const char* what, const RegistryKeyPath& key, LSTATUS code) {
  throw RegistryAccessError(std::string(what) + " " + ToUtf8(DisplayName(key)) + " failed with " + std::to_string(code),
                            code);
}

class OpenKey {
 public:
  // The status is kept rather than thrown, so callers can tell a missing key from other failures.
  OpenKey(const RegistryKeyPath& key, REGSAM access) {
    status_ = RegOpenKeyExW(RootKey(key.root), key.key.c_str(), 0, access | View(key), &handle_);
  }
  ~OpenKey() {
    // Only a successfully opened handle is closed.
    if (status_ == ERROR_SUCCESS) RegCloseKey(handle_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  LSTATUS status() const { return status_; }
  HKEY get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
  LSTATUS status_;
};

}  // namespace

bool KeyExists(const RegistryKeyPath& key) { return OpenKey(key, KEY_READ).status() == ERROR_SUCCESS; }

// Opens the key if it exists, otherwise creates it with any missing parents; the handle is closed
// at once.
void CreateKey(const RegistryKeyPath& key) {
  HKEY handle = nullptr;
  const LSTATUS status = RegCreateKeyExW(RootKey(key.root), key.key.c_str(), 0, nullptr, 0, KEY_WRITE | View(key),
                                         nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) Fail("creating key", key, status);
  RegCloseKey(handle);
}

// Returns false when the key is missing, holds a subkey or a value, or its parent cannot be opened
// or the delete fails. The inner scope closes the key's handle before it is deleted.
bool DeleteKeyIfEmpty(const RegistryKeyPath& key) {
  {
    OpenKey open(key, KEY_READ);
    if (open.status() != ERROR_SUCCESS) return false;
    char16_t name[256];
    DWORD size = 256;
    // Enumerating index 0 gives ERROR_NO_MORE_ITEMS only when there is nothing to enumerate; the
    // name read is not used.
    if (RegEnumKeyExW(open.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS) return false;
    size = 256;
    if (RegEnumValueW(open.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS) return false;
  }
  // Deleted through its parent, opened in the key's view.
  const auto slash = key.key.rfind(u'\\');
  // For example "Software\Vendor\App" gives the parent "Software\Vendor" and the leaf "App"; a
  // top-level key gives the parent "", which opens the root itself.
  const RegistryKeyPath parent{key.root, key.view64, slash == std::u16string::npos ? u"" : key.key.substr(0, slash)};
  const std::u16string leaf = slash == std::u16string::npos ? key.key : key.key.substr(slash + 1);
  OpenKey open_parent(parent, KEY_WRITE | KEY_READ);
  if (open_parent.status() != ERROR_SUCCESS) return false;
  return RegDeleteKeyW(open_parent.get(), leaf.c_str()) == ERROR_SUCCESS;
}

RegistryValueState ReadValue(const RegistryKeyPath& key, const std::u16string& name) {
  OpenKey open(key, KEY_READ);
  // A missing key or value gives the default state, with existed false.
  if (open.status() == ERROR_FILE_NOT_FOUND) return {};
  if (open.status() != ERROR_SUCCESS) Fail("opening", key, open.status());
  DWORD type = 0, size = 0;
  // The first query, with no buffer, gets the type and size; the second fills a buffer of that
  // size, and resize keeps the size actually returned.
  LSTATUS status = RegQueryValueExW(open.get(), name.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return {};
  if (status != ERROR_SUCCESS) Fail("reading a value of", key, status);
  RegistryValueState state{true, type, std::vector<BYTE>(size)};
  status = RegQueryValueExW(open.get(), name.c_str(), nullptr, &type, state.data.data(), &size);
  if (status != ERROR_SUCCESS) Fail("reading a value of", key, status);
  state.data.resize(size);
  return state;
}

void WriteValue(const RegistryKeyPath& key, const std::u16string& name, const RegistryValueState& value) {
  HKEY handle = nullptr;
  // Creates the key if needed, so writing never fails for a missing key.
  LSTATUS status = RegCreateKeyExW(RootKey(key.root), key.key.c_str(), 0, nullptr, 0, KEY_WRITE | View(key), nullptr,
                                   &handle, nullptr);
  if (status != ERROR_SUCCESS) Fail("creating key", key, status);
  status = RegSetValueExW(handle, name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
  // Closed before the status check, so a throw does not keep the handle open.
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) Fail("writing a value of", key, status);
}

void RestoreValue(const RegistryKeyPath& key, const std::u16string& name, const RegistryValueState& state) {
  // A value that existed gets its previous type and data back.
  if (state.existed) {
    WriteValue(key, name, state);
    return;
  }
  OpenKey open(key, KEY_WRITE);
  if (open.status() != ERROR_SUCCESS) return;  // no key, so no value either
  const LSTATUS status = RegDeleteValueW(open.get(), name.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) Fail("deleting a value of", key, status);
}

std::u16string DisplayName(const RegistryKeyPath& key) {
  static constexpr const char16_t* kRoots[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                               u"HKEY_USERS"};
  // Roots outside 0 to 3 are shown as HKEY_LOCAL_MACHINE, matching RootKey's default.
  const int root = key.root >= 0 && key.root <= 3 ? key.root : 2;
  return std::u16string(kRoots[root]) + u"\\" + key.key;
}

}  // namespace pv::platform::msi_engine
