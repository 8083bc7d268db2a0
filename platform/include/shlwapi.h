#pragma once

// shlwapi: the shell's light-weight path helpers the program calls.

#include "platform/include/win_types.h"

// TRUE when a file or folder exists at the path; otherwise FALSE with the last error of
// the failed lookup (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...).
BOOL PathFileExistsW(LPCWSTR path);
