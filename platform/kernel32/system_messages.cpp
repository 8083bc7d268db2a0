/*
 * Maps Windows error codes and HRESULTs to the English text FormatMessage would produce, using a
 * fixed table built into the program. The table is an array of code and text pairs in ascending
 * code order, which a static_assert checks at compile time, so SystemMessage can binary-search it
 * with std::lower_bound. SystemMessage first folds an HRESULT of FACILITY_WIN32 down to its
 * Windows error code, then searches. A code absent from the table yields nullopt.
 */
#include "platform/kernel32/system_messages.h"

#include <algorithm>
#include <iterator>

#include "platform/include/winerror.h"

namespace pv::platform {
namespace {

// One table row; text views a string literal, so a view handed out by SystemMessage stays valid
// for the whole run of the program.
struct Message {
  DWORD code;
  std::string_view text;
};

// English system texts of the codes the program reports in logs, statistics and messages;
// sorted by code. Codes without a constant in winerror.h carry their Windows name.
constexpr Message kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {4 /* ERROR_TOO_MANY_OPEN_FILES */, "The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_DATA, "The data is invalid.\r\n"},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified.\r\n"},
    {ERROR_NO_MORE_FILES, "There are no more files.\r\n"},
    {ERROR_NOT_READY, "The device is not ready.\r\n"},
    {ERROR_BAD_LENGTH, "The program issued a command but the command length is incorrect.\r\n"},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {ERROR_HANDLE_EOF, "Reached the end of the file.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, "The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {110 /* ERROR_OPEN_FAILED */, "The system cannot open the device or file specified.\r\n"},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found.\r\n"},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty.\r\n"},
    {ERROR_BAD_PATHNAME, "The specified path is invalid.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered.\r\n"},
    {ERROR_MORE_DATA, "More data is available.\r\n"},
    {WAIT_TIMEOUT, "The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, "No more data is available.\r\n"},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller.\r\n"},
    {ERROR_PARTIAL_COPY, "Only part of a ReadProcessMemory or WriteProcessMemory request was completed.\r\n"},
    {998 /* ERROR_NOACCESS */, "Invalid access to memory location.\r\n"},
    {ERROR_INVALID_FLAGS, "Invalid flags.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {1223 /* ERROR_CANCELLED */, "The operation was canceled by the user.\r\n"},
    {1460 /* ERROR_TIMEOUT */, "This operation returned because the timeout period expired.\r\n"},
    {1601 /* ERROR_INSTALL_SERVICE_FAILURE */,
     "The Windows Installer Service could not be accessed. This can occur if the Windows Installer is not correctly "
     "installed. Contact your support personnel for assistance.\r\n"},
    {1602 /* ERROR_INSTALL_USEREXIT */, "User cancelled installation.\r\n"},
    {1603 /* ERROR_INSTALL_FAILURE */, "Fatal error during installation.\r\n"},
    {1604 /* ERROR_INSTALL_SUSPEND */, "Installation suspended, incomplete.\r\n"},
    {1605 /* ERROR_UNKNOWN_PRODUCT */, "This action is only valid for products that are currently installed.\r\n"},
    {1612 /* ERROR_INSTALL_SOURCE_ABSENT */,
     "The installation source for this product is not available. Verify that the source exists and that you can "
     "access it.\r\n"},
    {1618 /* ERROR_INSTALL_ALREADY_RUNNING */,
     "Another installation is already in progress. Complete that installation before proceeding with this "
     "install.\r\n"},
    {1619 /* ERROR_INSTALL_PACKAGE_OPEN_FAILED */,
     "This installation package could not be opened. Verify that the package exists and that you can access it, or "
     "contact the application vendor to verify that this is a valid Windows Installer package.\r\n"},
    {1620 /* ERROR_INSTALL_PACKAGE_INVALID */,
     "This installation package could not be opened. Contact the application vendor to verify that this is a valid "
     "Windows Installer package.\r\n"},
    {1622 /* ERROR_INSTALL_LOG_FAILURE */,
     "Error opening installation log file. Verify that the specified log file location exists and that you can "
     "write to it.\r\n"},
    {1625 /* ERROR_INSTALL_PACKAGE_REJECTED */,
     "This installation is forbidden by system policy. Contact your system administrator.\r\n"},
    {1631 /* ERROR_CREATE_FAILED */, "The Windows Installer service failed to start. Contact your support personnel.\r\n"},
    {1632 /* ERROR_INSTALL_TEMP_UNWRITABLE */,
     "The Temp folder is on a drive that is full or is inaccessible. Free up space on the drive or verify that you "
     "have write permission on the Temp folder.\r\n"},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_LANG_NOT_FOUND, "The specified resource language ID cannot be found in the image file.\r\n"},
    {3010 /* ERROR_SUCCESS_REBOOT_REQUIRED */,
     "The requested operation is successful. Changes will not be effective until the system is rebooted.\r\n"},
    {3011 /* ERROR_SUCCESS_RESTART_REQUIRED */,
     "The requested operation is successful. Changes will not be effective until the service is restarted.\r\n"},
    {static_cast<DWORD>(E_NOTIMPL), "Not implemented\r\n"},
    {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported\r\n"},
    {static_cast<DWORD>(E_POINTER), "Invalid pointer\r\n"},
    {static_cast<DWORD>(E_ABORT), "Operation aborted\r\n"},
    {static_cast<DWORD>(E_FAIL), "Unspecified error\r\n"},
    {static_cast<DWORD>(E_UNEXPECTED), "Catastrophic failure\r\n"},
    {0x80010106 /* RPC_E_CHANGED_MODE */, "Cannot change thread mode after it is set.\r\n"},
};

// A row added out of order would make the binary search miss codes without any error, so this
// check fails the build instead. The HRESULT rows sort last because, read as DWORDs, their high
// bit puts them above every plain Windows code: E_NOTIMPL, 0x80004001, lies above 3011. Equal
// codes would still pass this check, and lower_bound would then return the first of them.
static_assert(std::is_sorted(std::begin(kMessages), std::end(kMessages),
                             [](const Message& a, const Message& b) { return a.code < b.code; }),
              "the message table is kept sorted by code");

// An HRESULT built from a Windows error code has the failure bit and facility 7 in its upper 16
// bits, and these two constants pick that pattern out. For example, 0x80070005 masked gives
// 0x80070000, which matches.
constexpr DWORD kFacilityWin32Mask = 0xFFFF0000;
constexpr DWORD kFacilityWin32 = 0x80070000;

}  // namespace

std::optional<std::string_view> SystemMessage(DWORD code) {
  // Keeps only the low 16 bits, so 0x80070005 becomes 5, ERROR_ACCESS_DENIED, and gets the "Access
  // is denied." text. Other HRESULTs, such as E_FAIL (0x80004005, facility 0), stay whole and are
  // looked up as they are.
  if ((code & kFacilityWin32Mask) == kFacilityWin32) code &= 0xFFFF;
  // The comparator takes a row and the wanted code and returns the first row whose code is not
  // below that code, in logarithmic steps over the sorted table.
  const auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                                   [](const Message& message, DWORD wanted) { return message.code < wanted; });
  // lower_bound gives the end for a code above every row, and otherwise possibly the row of the
  // next larger code, so both cases need checking. Looking up 2 finds ERROR_FILE_NOT_FOUND
  // exactly, while 9 has no row, lands on the next larger code and yields nullopt.
  if (it == std::end(kMessages) || it->code != code) return std::nullopt;
  return it->text;
}

}  // namespace pv::platform
