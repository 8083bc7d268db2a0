// Facts and path helpers that need nothing from the machine: version names, folder
// kinds by name, path splitting and normalisation, MIME types, the process stopwatch.
// Computer and user names, folder locations and the program's own folder are in
// system_info.h.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"

namespace tool {

int os_version();  // the version code, queried once
const char* os_version_name(int code);
inline const char* os_family() { return "Windows"; }

// 0 for unknown names; 1 applications ... 10 root. Names are case-sensitive.
int folder_kind(chars name);

struct path_parts {
  ustring drive, directory, name, extension;
};
path_parts split_path(wchars path);
bool is_relative_path(wchars path);
// The full path (a relative one from the current folder) with "/" separators; the path
// as given, with "/" separators, when the system cannot resolve it.
ustring full_path(wchars path);
ustring normalize_path(wchars path);

// The first MIME type of an extension ("jpg"), empty when unknown.
const char* mime_type(chars extension);
const char* mime_type_of(chars file_name);
int mime_type_count();

int64_t elapsed_microseconds();
int64_t elapsed_milliseconds();

}  // namespace tool
