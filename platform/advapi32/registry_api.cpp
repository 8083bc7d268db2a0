// The Reg* functions over the store: handles, views, merged HKCR, access rights.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/kernel32/elevation.h"
#include "platform/advapi32/registry_session.h"
#include "platform/advapi32/registry_views.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/kernel32/handles.h"
#include "platform/machine/text.h"

namespace pv::platform::registry {
namespace {

// Rights that can change a key or its security; opening with any of them requires the found hive
// to be writable.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | KEY_DELETE |
                                0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;

// An open key: what the program named (root, path, view) and where it was found.
class OpenKey : public KernelObject {
 public:
  Root root = Root::LocalMachine;
  KeyPath path;
  View view = View::Native;
  // The rights requested, with the view bits removed; KeyWithAccess checks each call's need
  // against it.
  REGSAM access = 0;
  Hive hive = Hive::LocalMachine;
  // The stored key in `hive`; once the store no longer has it, calls through the handle fail with
  // ERROR_KEY_DELETED.
  KeyId id = 0;
};

// A failure: the Reg* function returns it.
[[noreturn]] void Fail(DWORD code) { throw RegistryError(code, ""); }

// Maps the four predefined handles the calls accept as bases; any other value is looked up as an
// opened handle.
std::optional<Root> PredefinedRoot(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return Root::ClassesRoot;
  if (key == HKEY_CURRENT_USER) return Root::CurrentUser;
  if (key == HKEY_LOCAL_MACHINE) return Root::LocalMachine;
  if (key == HKEY_USERS) return Root::Users;
  return std::nullopt;
}

// Only the user's own hive may be written without administrator rights.
void CheckWritable(const Session& session, Hive hive) {
  // Elevation is asked of the session's profile, so the same call may pass or fail depending on
  // that profile.
  if (hive != Hive::CurrentUser && !pv::platform::CurrentProcessElevated(session.profile)) Fail(ERROR_ACCESS_DENIED);
}

struct Found {
  Hive hive;
  KeyId id;
};

// The first place of a key that exists.
std::optional<Found> Locate(Session& session, const std::vector<PhysicalPath>& places) {
  // Places are tried in the order PhysicalPlaces gives them, so the earlier place wins when both
  // hold the key.
  for (const auto& place : places) {
    if (const auto id = session.db.Find(place.hive, place.path)) return Found{place.hive, *id};
  }
  return std::nullopt;
}

// The key a handle stands for. A predefined key is found afresh on each call.
std::shared_ptr<OpenKey> KeyOf(Session& session, HKEY key) {
  // A predefined root gets a fresh, unregistered key with full access in the default view; the
  // store must already hold the root, else the call fails with ERROR_REGISTRY_IO_FAILED.
  if (const auto root = PredefinedRoot(key)) {
    auto open = std::make_shared<OpenKey>();
    open->root = *root;
    open->view = *ViewOf(0, session.profile);
    open->access = KEY_ALL_ACCESS;
    const auto found = Locate(session, PhysicalPlaces(open->root, {}, open->view));
    if (!found) Fail(ERROR_REGISTRY_IO_FAILED);
    open->hive = found->hive;
    open->id = found->id;
    return open;
  }
  // Any other handle must name an OpenKey, not another kind of kernel object, and its stored key
  // must still exist.
  auto open = LookupHandleAs<OpenKey>(key);
  if (!open) Fail(ERROR_INVALID_HANDLE);
  if (!session.db.Exists(open->id)) Fail(ERROR_KEY_DELETED);
  return open;
}

std::shared_ptr<OpenKey> KeyWithAccess(Session& session, HKEY key, REGSAM needed) {
  auto open = KeyOf(session, key);
  // Every needed bit must have been requested; e.g. a key opened with KEY_QUERY_VALUE alone fails
  // a call needing KEY_SET_VALUE.
  if ((open->access & needed) != needed) Fail(ERROR_ACCESS_DENIED);
  return open;
}

// The logical path of a key named relative to another.
KeyPath SubPath(const OpenKey& base, LPCWSTR sub_key) {
  // A null sub key is split as empty text; a path SplitKeyPath rejects fails with
  // ERROR_BAD_PATHNAME, otherwise its components are appended to the base's path.
  auto relative = SplitKeyPath(sub_key ? std::u16string_view(sub_key) : std::u16string_view());
  if (!relative) Fail(ERROR_BAD_PATHNAME);
  KeyPath path = base.path;
  path.insert(path.end(), relative->begin(), relative->end());
  return path;
}

View ViewOrFail(REGSAM desired, const MachineProfile& profile) {
  const auto view = ViewOf(desired, profile);
  if (!view) Fail(ERROR_INVALID_PARAMETER);
  return *view;
}

// A null name becomes the empty name, which is the key's default value.
std::u16string_view NameOf(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// Runs one Reg* call: its status, also left in the thread's last error on failure.
LSTATUS Call(bool writing, const std::function<void(Session&)>& work) {
  // Any RegistryError thrown inside the work becomes the returned status; those from Fail carry no
  // text and are not printed. Success leaves the thread's last error untouched.
  DWORD status = ERROR_SUCCESS;
  try {
    WithRegistry(writing, work);
  } catch (const RegistryError& e) {
    status = e.code();
    if (*e.what() != '\0') {
      // Say once per cause why the registry is unusable; the caller only sees the code.
      static std::mutex mutex;
      static std::set<std::string> reported;
      std::lock_guard lock(mutex);
      if (reported.insert(e.what()).second) std::fprintf(stderr, "registry: %s\n", e.what());
    }
  } catch (const std::bad_alloc&) {
    // Allocation failures inside the work come back as ERROR_OUTOFMEMORY instead of escaping the
    // API.
    status = ERROR_OUTOFMEMORY;
  }
  if (status != ERROR_SUCCESS) SetLastError(status);
  return static_cast<LSTATUS>(status);
}

// A failure found before the registry is touched.
LSTATUS Refuse(DWORD code) {
  // For argument errors caught before Call, so the registry is not opened for them.
  SetLastError(code);
  return static_cast<LSTATUS>(code);
}

// The handle table takes shared ownership; the key lives until RegCloseKey removes it.
HKEY AddKeyHandle(std::shared_ptr<OpenKey> key) { return static_cast<HKEY>(AddHandle(std::move(key))); }

// The subkeys of an open key: for HKEY_CLASSES_ROOT the user's and the machine's merged.
std::vector<StoredKey> SubKeys(Session& session, const OpenKey& key) {
  // Other roots list the one stored key's children in store order.
  if (key.root != Root::ClassesRoot) return session.db.Children(key.id);
  std::vector<StoredKey> merged;
  for (const auto& place : PhysicalPlaces(key.root, key.path, key.view)) {
    const auto id = session.db.Find(place.hive, place.path);
    if (!id) continue;
    // A child already taken from an earlier place hides a child of the same name, ignoring case,
    // from a later place; e.g. the user's Foo hides the machine's FOO.
    for (auto& child : session.db.Children(*id)) {
      const bool seen = std::any_of(merged.begin(), merged.end(),
                                    [&](const StoredKey& k) { return EqualsIgnoreCase(k.name, child.name); });
      if (!seen) merged.push_back(std::move(child));
    }
  }
  // Sorted by upper-cased name, so an enumeration index means the same key whichever place holds
  // it.
  std::sort(merged.begin(), merged.end(),
            [](const StoredKey& a, const StoredKey& b) { return Upcase(a.name) < Upcase(b.name); });
  return merged;
}

// Copies a name with its terminator into a buffer of `*size` characters.
bool CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD size) {
  // `*size` counts characters including the terminator; e.g. "Run" needs at least 4 and on success
  // leaves 3. On failure nothing is written and the size is unchanged.
  if (name.size() + 1 > *size) return false;
  std::memcpy(buffer, name.data(), name.size() * sizeof(char16_t));
  buffer[name.size()] = u'\0';
  *size = static_cast<DWORD>(name.size());
  return true;
}

}  // namespace
}  // namespace pv::platform::registry

using namespace pv::platform::registry;

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM desired, HKEY* result) {
  // Cleared first so a failed call never leaves a stale handle.
  if (result) *result = nullptr;
  // Besides 0, only the open-link option is accepted, and nothing below acts on it.
  if (!result || (options != 0 && options != 8 /* REG_OPTION_OPEN_LINK */)) return Refuse(ERROR_INVALID_PARAMETER);
  return Call(false, [&](Session& session) {
    const auto base = KeyOf(session, key);
    auto open = std::make_shared<OpenKey>();
    open->root = base->root;
    open->path = SubPath(*base, sub_key);
    open->view = ViewOrFail(desired, session.profile);
    // View bits choose where to look, not rights, so they are kept out of the access mask.
    open->access = desired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    const auto found = Locate(session, PhysicalPlaces(open->root, open->path, open->view));
    if (!found) Fail(ERROR_FILE_NOT_FOUND);
    // Write rights are checked against the hive the key was actually found in, so a read-only open
    // of a machine key works without elevation.
    if (open->access & kWriteRights) CheckWritable(session, found->hive);
    open->hive = found->hive;
    open->id = found->id;
    *result = AddKeyHandle(std::move(open));
  });
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR, DWORD options, REGSAM desired,
                        LPSECURITY_ATTRIBUTES, HKEY* result, LPDWORD disposition) {
  if (result) *result = nullptr;
  // Only non-volatile keys are made, and a null sub key is refused here, unlike in RegOpenKeyExW.
  if (!result || !sub_key || reserved != 0 || options != REG_OPTION_NON_VOLATILE) {
    return Refuse(ERROR_INVALID_PARAMETER);
  }
  return Call(true, [&](Session& session) {
    const auto base = KeyOf(session, key);
    auto open = std::make_shared<OpenKey>();
    open->root = base->root;
    open->path = SubPath(*base, sub_key);
    open->view = ViewOrFail(desired, session.profile);
    open->access = desired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    const auto places = PhysicalPlaces(open->root, open->path, open->view);
    DWORD outcome = REG_OPENED_EXISTING_KEY;
    auto found = Locate(session, places);
    if (found) {
      // An existing key is opened as in RegOpenKeyExW, with the writable check only for write
      // rights.
      if (open->access & kWriteRights) CheckWritable(session, found->hive);
    } else {
      // A new key goes where the deepest existing part of its path is; for HKCR that is
      // the machine's classes unless only the user has the parent.
      // (The machine's place comes last and wins a tie.)
      std::size_t best_depth = 0;
      // The last place is the default, used when no place has even the first path component.
      const PhysicalPath* target = &places.back();
      // E.g. path Foo\Bar with places user then machine: the machine is scored first; if only the
      // user has Foo (depth 1) the user wins, and if both have Foo the tie keeps the machine,
      // since only a strictly deeper place replaces it.
      for (auto it = places.rbegin(); it != places.rend(); ++it) {
        const auto& place = *it;
        std::size_t depth = 0;
        KeyId id = session.db.HiveKey(place.hive);
        while (depth < place.path.size()) {
          const auto child = session.db.Child(id, place.path[depth]);
          if (!child) break;
          id = *child;
          ++depth;
        }
        if (depth > best_depth) {
          best_depth = depth;
          target = &place;
        }
      }
      // Creating always needs a writable target hive, whatever rights were asked for.
      CheckWritable(session, target->hive);
      KeyId id = session.db.HiveKey(target->hive);
      for (const auto& name : target->path) {
        const auto child = session.db.Child(id, name);
        // Every component from the first absent one down is created, so intermediate keys appear
        // too.
        id = child ? *child : session.db.AddChild(id, name);
      }
      found = Found{target->hive, id};
      outcome = REG_CREATED_NEW_KEY;
    }
    open->hive = found->hive;
    open->id = found->id;
    *result = AddKeyHandle(std::move(open));
    if (disposition) *disposition = outcome;
  });
}

LSTATUS RegCloseKey(HKEY key) {
  // Predefined keys are never in the handle table; closing one succeeds and does nothing.
  if (PredefinedRoot(key)) return ERROR_SUCCESS;
  // The type check keeps RegCloseKey from removing a handle that belongs to another kind of
  // object.
  if (!pv::platform::LookupHandleAs<OpenKey>(key) || !pv::platform::RemoveHandle(key)) return Refuse(ERROR_INVALID_HANDLE);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD data_size) {
  return Call(false, [&](Session& session) {
    // A data buffer needs a size to be checked against.
    if (reserved || (data && !data_size)) Fail(ERROR_INVALID_PARAMETER);
    const auto open = KeyWithAccess(session, key, KEY_QUERY_VALUE);
    const auto value = session.db.Value(open->id, NameOf(value_name));
    if (!value) Fail(ERROR_FILE_NOT_FOUND);
    if (type) *type = value->type;
    // Without data_size only the type is reported.
    if (!data_size) return;
    const auto size = static_cast<DWORD>(value->data.size());
    // With a buffer too small the needed size is stored before failing; e.g. 10 bytes of data
    // against `*data_size` 4 leaves 10 and ERROR_MORE_DATA. With null data only the size is
    // returned.
    if (data && *data_size < size) {
      *data_size = size;
      Fail(ERROR_MORE_DATA);
    }
    if (data && size) std::memcpy(data, value->data.data(), size);
    *data_size = size;
  });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD data_size) {
  return Call(true, [&](Session& session) {
    if (reserved != 0) Fail(ERROR_INVALID_PARAMETER);
    // Null data is allowed only for an empty value.
    if (!data && data_size != 0) Fail(ERROR_NOACCESS);
    const auto open = KeyWithAccess(session, key, KEY_SET_VALUE);
    // Beyond the handle's rights, the key's hive must also be writable for this process.
    CheckWritable(session, open->hive);
    session.db.SetValue(open->id, NameOf(value_name), type, data, data_size);
  });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR value_name) {
  return Call(true, [&](Session& session) {
    const auto open = KeyWithAccess(session, key, KEY_SET_VALUE);
    CheckWritable(session, open->hive);
    if (!session.db.RemoveValue(open->id, NameOf(value_name))) Fail(ERROR_FILE_NOT_FOUND);
  });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR sub_key) {
  return Call(true, [&](Session& session) {
    if (!sub_key) Fail(ERROR_INVALID_PARAMETER);
    const auto base = KeyOf(session, key);
    const auto path = SubPath(*base, sub_key);
    if (path.empty()) Fail(ERROR_ACCESS_DENIED);  // a hive itself
    // Resolved in the default view whatever view the base was opened in, and no rights on the base
    // handle are required.
    const auto found = Locate(session, PhysicalPlaces(base->root, path, *ViewOf(0, session.profile)));
    if (!found) Fail(ERROR_FILE_NOT_FOUND);
    CheckWritable(session, found->hive);
    // Only a key without subkeys can be deleted.
    if (session.db.HasChildren(found->id)) Fail(ERROR_ACCESS_DENIED);
    session.db.RemoveKey(found->id);
  });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved, LPWSTR key_class,
                      LPDWORD class_size, FILETIME* last_write_time) {
  return Call(false, [&](Session& session) {
    if (!name || !name_size || reserved || (key_class && !class_size)) Fail(ERROR_INVALID_PARAMETER);
    const auto open = KeyWithAccess(session, key, KEY_ENUMERATE_SUB_KEYS);
    std::optional<StoredKey> child;
    if (open->root == Root::ClassesRoot) {
      const auto merged = SubKeys(session, *open);
      // HKCR rebuilds the merged, sorted list on every call and indexes into it; an index past its
      // end ends the enumeration.
      if (index < merged.size()) child = merged[index];
    } else {
      child = session.db.ChildAt(open->id, index);
    }
    if (!child) Fail(ERROR_NO_MORE_ITEMS);
    if (!CopyName(child->name, name, name_size)) Fail(ERROR_MORE_DATA);
    if (key_class) {
      // Keys carry no class here.
      if (*class_size < 1) Fail(ERROR_MORE_DATA);
      key_class[0] = u'\0';
      *class_size = 0;
    }
    if (last_write_time) {
      // The stored 64-bit write time is split into FILETIME's low and high halves.
      last_write_time->dwLowDateTime = static_cast<DWORD>(child->last_write);
      last_write_time->dwHighDateTime = static_cast<DWORD>(child->last_write >> 32);
    }
  });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR value_name, LPDWORD value_name_size, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD data_size) {
  return Call(false, [&](Session& session) {
    if (!value_name || !value_name_size || reserved || (data && !data_size)) Fail(ERROR_INVALID_PARAMETER);
    const auto open = KeyWithAccess(session, key, KEY_QUERY_VALUE);
    // Indexes the key's own values only; for HKCR values are not merged.
    const auto value = session.db.ValueAt(open->id, index);
    if (!value) Fail(ERROR_NO_MORE_ITEMS);
    if (!CopyName(value->name, value_name, value_name_size)) Fail(ERROR_MORE_DATA);
    if (type) *type = value->type;
    if (!data_size) return;
    const auto size = static_cast<DWORD>(value->data.size());
    if (data && *data_size < size) {
      *data_size = size;
      Fail(ERROR_MORE_DATA);
    }
    if (data && size) std::memcpy(data, value->data.data(), size);
    *data_size = size;
  });
}
