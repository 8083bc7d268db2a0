#pragma once

// Where a key that a program names lives in the store: the 32-bit view of a 64-bit
// Windows (WOW6432Node redirection with its shared keys) and the merged HKEY_CLASSES_ROOT.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/advapi32/registry_store.h"
#include "platform/include/win_types.h"
#include "platform/machine/profile.h"

namespace pv::platform::registry {

// The roots a program can name.
enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users };

// The view a call works in: the keys as they are, or the 32-bit view of a 64-bit OS.
enum class View { Native, Wow32 };

using KeyPath = std::vector<std::u16string>;

struct PhysicalPath {
  Hive hive;
  KeyPath path;
};

// The view of a call: KEY_WOW64_64KEY or KEY_WOW64_32KEY when given (both together is
// not a view), else the process's own; a 32-bit OS has one view only.
std::optional<View> ViewOf(DWORD desired_access, const MachineProfile& profile);

// Splits "A\B\C" into its names; an empty text is no names. A trailing backslash is
// allowed; a leading one or an empty name inside is not (nullopt).
std::optional<KeyPath> SplitKeyPath(std::u16string_view text);

// The places a key lives, in the order they are tried: one for the real hives; for
// HKEY_CLASSES_ROOT the user's Software\Classes first, then the machine's.
std::vector<PhysicalPath> PhysicalPlaces(Root root, const KeyPath& path, View view);

}  // namespace pv::platform::registry
