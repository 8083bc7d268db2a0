#pragma once

// version.dll: the version resource of an executable file (type RT_VERSION in its
// resource archive, a VS_VERSIONINFO block).

#include "platform/include/win_types.h"
#include "platform/include/winerror.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// Size of the file's version block; 0 on failure (2/3 no file, 1812 no resources,
// 1813 no version resource). `handle` is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR file_name, LPDWORD handle);
// Copies the version block into `data`; fails with 122 when `size` is too small for it.
BOOL GetFileVersionInfoW(LPCWSTR file_name, DWORD handle, DWORD size, LPVOID data);
// Only the root block "\" is provided: it yields the VS_FIXEDFILEINFO of the block.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, UINT* length);
