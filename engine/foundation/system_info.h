// Facts of the machine the engine runs on, answered by the platform layer: the computer
// and user names, well-known folders, and the folder of a module. Each answers an empty
// text when the system cannot tell.
#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/system_imports.h"

namespace tool {

// With `fully_qualified`, the DNS name when the system offers it, else the plain name.
ustring computer_name(bool fully_qualified = false);
ustring user_name();

// The folder of a kind from folder_kind (Windows form, no trailing separator).
ustring special_folder(int kind);

// The folder of `module` (null: the program) with its trailing separator, followed by
// `relative` when given.
ustring module_folder(mswin::module_handle module = nullptr, const char16_t* relative = nullptr);

}  // namespace tool
