#pragma once

// msiquery: reading a package file (an MSI database) with SQL views. Packages are opened
// read-only; a file that is missing, truncated, corrupt or not a package fails to open.

#include "platform/include/msi.h"

// The persistence mode of MsiOpenDatabaseW that opens a package for reading (the only
// mode provided).
inline const LPCWSTR MSIDBOPEN_READONLY = nullptr;

UINT MsiOpenDatabaseW(LPCWSTR path, LPCWSTR persist, MSIHANDLE* database);
// ERROR_BAD_QUERY_SYNTAX for SQL the database cannot run (bad syntax, unknown table).
UINT MsiDatabaseOpenViewW(MSIHANDLE database, LPCWSTR query, MSIHANDLE* view);
// `parameters` must be 0: the queries have no parameter markers.
UINT MsiViewExecute(MSIHANDLE view, MSIHANDLE parameters);
// The next row as a record; ERROR_NO_MORE_ITEMS after the last one,
// ERROR_FUNCTION_FAILED before MsiViewExecute.
UINT MsiViewFetch(MSIHANDLE view, MSIHANDLE* record);

// A field of a record as text (fields count from 1; a null or missing field is ""). Sizes
// count characters without the terminator, bytes of UTF-8 for the A form; the buffer
// rules are those of MsiGetProductInfoW.
UINT MsiRecordGetStringA(MSIHANDLE record, UINT field, LPSTR value, LPDWORD size);
UINT MsiRecordGetStringW(MSIHANDLE record, UINT field, LPWSTR value, LPDWORD size);
