#pragma once

// msi: the Windows Installer functions the program calls. Product queries answer from
// the machine's installed-products database (platform/msi/product_database.h); package
// queries are in msiquery.h.

#include "platform/include/win_types.h"
#include "platform/include/winerror.h"

// A handle of the Windows Installer (databases, views, records); 0 is no handle.
using MSIHANDLE = DWORD;

enum INSTALLSTATE : int {
  INSTALLSTATE_BADCONFIG = -6,   // the configuration data cannot be read
  INSTALLSTATE_INVALIDARG = -2,
  INSTALLSTATE_UNKNOWN = -1,     // no such product or feature
  INSTALLSTATE_ADVERTISED = 1,
  INSTALLSTATE_ABSENT = 2,
  INSTALLSTATE_LOCAL = 3,
  INSTALLSTATE_SOURCE = 4,
};

// Product properties MsiGetProductInfoW answers.
inline constexpr LPCWSTR INSTALLPROPERTY_VERSIONSTRING = u"VersionString";
inline constexpr LPCWSTR INSTALLPROPERTY_PRODUCTNAME = u"ProductName";

// Closes a database, view or record handle. Closing 0 succeeds.
UINT MsiCloseHandle(MSIHANDLE handle);

// The product codes of the installed products, one per index from 0 (registration
// order), into a buffer of 39 characters; ERROR_NO_MORE_ITEMS past the last.
UINT MsiEnumProductsW(DWORD index, LPWSTR product_code);

// The installed products of an upgrade code, one per index; `reserved` must be 0.
UINT MsiEnumRelatedProductsW(LPCWSTR upgrade_code, DWORD reserved, DWORD index, LPWSTR product_code);

// A product's features in the order of its package, with the parent feature ("" for a
// top-level feature); buffers of at least 39 characters, `parent` may be null.
UINT MsiEnumFeaturesW(LPCWSTR product_code, DWORD index, LPWSTR feature, LPWSTR parent);

INSTALLSTATE MsiQueryFeatureStateW(LPCWSTR product_code, LPCWSTR feature);

// A property of an installed product. With a null buffer, the length of the value (in
// characters, without the terminator) goes to *size; a buffer too small gets a cut value
// and ERROR_MORE_DATA with the length needed in *size.
UINT MsiGetProductInfoW(LPCWSTR product_code, LPCWSTR property, LPWSTR value, LPDWORD size);
