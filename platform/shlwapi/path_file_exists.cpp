/*
 * True when the path's attributes can be read, whether it is a file or a folder; on failure,
 * GetFileAttributesW's last error stays set.
 */
#include "platform/include/kernel32.h"
#include "platform/include/shlwapi.h"

BOOL PathFileExistsW(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
