#pragma once

// userenv: the environment block of a user's profile.

#include "platform/include/win_types.h"

// A block of "NAME=value" UTF-16 strings, each NUL-terminated, ended by an empty string,
// with the variables Windows sets for the token's user (APPDATA, LOCALAPPDATA,
// USERPROFILE, TEMP, ...) as Windows paths of the machine, sorted by name as Windows
// keeps them. A token is required, and inheriting the caller's own environment
// (`inherit` TRUE) is not offered: the caller's environment is a Linux one.
BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit);
BOOL DestroyEnvironmentBlock(LPVOID environment);
