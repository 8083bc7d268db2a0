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

// ---- installing, configuring and the installer's user interface
// Installs, feature changes, repairs and removals run in the machine's Windows Installer
// service (the msiexec.exe stand-in of the machine root); one at a time machine-wide.

enum INSTALLUILEVEL : int {
  INSTALLUILEVEL_NOCHANGE = 0,
  INSTALLUILEVEL_DEFAULT = 1,
  INSTALLUILEVEL_NONE = 2,
  INSTALLUILEVEL_BASIC = 3,
  INSTALLUILEVEL_REDUCED = 4,
  INSTALLUILEVEL_FULL = 5,
  INSTALLUILEVEL_SOURCERESONLY = 0x100,
};

// The kind of a message is its top byte.
enum INSTALLMESSAGE : int {
  INSTALLMESSAGE_FATALEXIT = 0x00000000,
  INSTALLMESSAGE_ERROR = 0x01000000,
  INSTALLMESSAGE_WARNING = 0x02000000,
  INSTALLMESSAGE_USER = 0x03000000,
  INSTALLMESSAGE_INFO = 0x04000000,
  INSTALLMESSAGE_FILESINUSE = 0x05000000,
  INSTALLMESSAGE_RESOLVESOURCE = 0x06000000,
  INSTALLMESSAGE_OUTOFDISKSPACE = 0x07000000,
  INSTALLMESSAGE_ACTIONSTART = 0x08000000,
  INSTALLMESSAGE_ACTIONDATA = 0x09000000,
  INSTALLMESSAGE_PROGRESS = 0x0A000000,
  INSTALLMESSAGE_COMMONDATA = 0x0B000000,
  INSTALLMESSAGE_INITIALIZE = 0x0C000000,
  INSTALLMESSAGE_TERMINATE = 0x0D000000,
  INSTALLMESSAGE_SHOWDIALOG = 0x0E000000,
};

// Message filter bits of MsiSetExternalUIW and log mode bits of MsiEnableLogW: bit n
// stands for the message kind n (PROPERTYDUMP, VERBOSE and EXTRADEBUG reuse the bits of
// kinds that are never logged).
enum INSTALLLOGMODE : DWORD {
  INSTALLLOGMODE_FATALEXIT = 1u << 0,
  INSTALLLOGMODE_ERROR = 1u << 1,
  INSTALLLOGMODE_WARNING = 1u << 2,
  INSTALLLOGMODE_USER = 1u << 3,
  INSTALLLOGMODE_INFO = 1u << 4,
  INSTALLLOGMODE_FILESINUSE = 1u << 5,
  INSTALLLOGMODE_RESOLVESOURCE = 1u << 6,
  INSTALLLOGMODE_OUTOFDISKSPACE = 1u << 7,
  INSTALLLOGMODE_ACTIONSTART = 1u << 8,
  INSTALLLOGMODE_ACTIONDATA = 1u << 9,
  INSTALLLOGMODE_PROGRESS = 1u << 10,
  INSTALLLOGMODE_PROPERTYDUMP = 1u << 10,
  INSTALLLOGMODE_COMMONDATA = 1u << 11,
  INSTALLLOGMODE_INITIALIZE = 1u << 12,
  INSTALLLOGMODE_VERBOSE = 1u << 12,
  INSTALLLOGMODE_TERMINATE = 1u << 13,
  INSTALLLOGMODE_EXTRADEBUG = 1u << 13,
  INSTALLLOGMODE_SHOWDIALOG = 1u << 14,
};

inline constexpr DWORD INSTALLLOGATTRIBUTES_APPEND = 1;
inline constexpr DWORD INSTALLLOGATTRIBUTES_FLUSHEACHLINE = 2;

// The external UI handler: (context, message type, message text or null) → the answer
// (IDOK 1, IDCANCEL 2 ends the install with ERROR_INSTALL_USEREXIT, 0 no answer).
using INSTALLUI_HANDLERW = INT (*)(LPVOID context, UINT message_type, LPCWSTR message);

// The process's UI level for its next installs; returns the previous one. The emulated
// machine has no internal UI to show: the level is kept and reported, never drawn.
INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL level, HWND* window);

// Sets the process's external UI handler with the message kinds it wants (filter bits)
// and its context; returns the previous handler. A null handler turns it off.
INSTALLUI_HANDLERW MsiSetExternalUIW(INSTALLUI_HANDLERW handler, DWORD message_filter, LPVOID context);

// Logs the process's next installs into `log_file` with the message kinds of `log_mode`;
// the file is created at once (ERROR_INSTALL_LOG_FAILURE when it cannot be). A mode of 0
// turns logging off.
UINT MsiEnableLogW(DWORD log_mode, LPCWSTR log_file, DWORD attributes);

// Installs a package (or changes an installed one) with a property string as msiexec
// reads it: NAME=value pairs separated by blanks, a value with blanks in double quotes
// ("" inside quotes is one quote). 0, 1602 (cancelled), 1603 (failed, nothing changed),
// 1618 (another install runs), 1619 (no package), 1639 (bad property string), 3010.
UINT MsiInstallProductW(LPCWSTR package_path, LPCWSTR command_line);

// An installed product, opened for its feature queries.
UINT MsiOpenProductW(LPCWSTR product_code, MSIHANDLE* product);

// A feature of an opened product: its attributes, title and description (buffer rules of
// MsiGetProductInfoW; all outputs may be null). ERROR_UNKNOWN_FEATURE when it has none.
UINT MsiGetFeatureInfoW(MSIHANDLE product, LPCWSTR feature, LPDWORD attributes, LPWSTR title, LPDWORD title_size,
                        LPWSTR help, LPDWORD help_size);

// Installs (INSTALLSTATE_LOCAL) or removes (INSTALLSTATE_ABSENT) a feature of an
// installed product, with the parents a local feature needs and the children an absent
// one takes along.
UINT MsiConfigureFeatureW(LPCWSTR product_code, LPCWSTR feature, INSTALLSTATE state);
