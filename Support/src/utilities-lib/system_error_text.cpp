/*
 * Turns a Windows error code into readable text. It first asks the system for the message in a
 * given language, and if the system has none it falls back to a small built-in English table of
 * file and installer codes. The narrow variant always asks for US English. The wide variant takes
 * the language and converts the built-in UTF-8 text to UTF-16. A LocalBuffer frees whatever
 * FormatMessage allocated, whichever way each function returns.
 */
#include "Support/src/utilities-lib/system_error_text.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/include/kernel32.h"
#include "win-common/src/utf_conversion.h"

namespace {

struct FileError {
  DWORD code;
  const char* text;
};

// Used when the system has no message for a code (a Windows without English message
// resources has none for any code).
constexpr FileError kFileErrors[] = {
    {2, "File not found."},                                    // ERROR_FILE_NOT_FOUND
    {3, "Path not found."},                                    // ERROR_PATH_NOT_FOUND
    {5, "Access is denied."},                                  // ERROR_ACCESS_DENIED
    {32, "File is used by another process."},                  // ERROR_SHARING_VIOLATION
    {33, "Another process has locked a portion of the file."},  // ERROR_LOCK_VIOLATION
    {110, "Cannot open the device or file."},                   // ERROR_OPEN_FAILED
    {112, "There is not enough space on the disk."},            // ERROR_DISK_FULL
    {1601, "The Windows Installer Service could not be accessed."},  // ERROR_INSTALL_SERVICE_FAILURE
    {1602, "User cancelled installation."},                          // ERROR_INSTALL_USEREXIT
    {1603, "Fatal error during installation."},                      // ERROR_INSTALL_FAILURE
    {1604, "Installation suspended, incomplete."},                   // ERROR_INSTALL_SUSPEND
    {1612, "The installation source for this product is not available."},  // ERROR_INSTALL_SOURCE_ABSENT
    {1618, "Another installation is already in progress."},               // ERROR_INSTALL_ALREADY_RUNNING
    {1619, "The installation package could not be opened."},              // ERROR_INSTALL_PACKAGE_OPEN_FAILED
    {1620, "The installation package is invalid."},                       // ERROR_INSTALL_PACKAGE_INVALID
    {1622, "Error opening installation log file."},                       // ERROR_INSTALL_LOG_FAILURE
    {1625, "This installation is forbidden by system policy."},           // ERROR_INSTALL_PACKAGE_REJECTED
    {1632, "The Temp folder is on a drive that is full or is inaccessible."},  // ERROR_INSTALL_TEMP_UNWRITABLE
    {3010, "Changes will not be effective until the system is rebooted."},     // ERROR_SUCCESS_REBOOT_REQUIRED
    {3011, "Changes will not be effective until the service is restarted."},   // ERROR_SUCCESS_RESTART_REQUIRED
};

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, the system allocates the message and writes a pointer to it
// into the buffer argument, which LocalFree must release. FORMAT_MESSAGE_IGNORE_INSERTS leaves
// placeholders such as %1 as literal text, since no arguments are passed.
constexpr DWORD kFromSystem = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
constexpr LANGID kEnglishUnitedStates = 0x0409;

// Strips blanks, tabs, CR and LF from both ends. For example, "Access is denied.\r\n" becomes
// "Access is denied.", and text made only of blanks becomes "". The trailing 0 ends kBlanks so
// that it reads as a character set.
template <typename Char>
std::basic_string<Char> Trimmed(std::basic_string_view<Char> text) {
  constexpr Char kBlanks[] = {' ', '\t', '\r', '\n', 0};
  const auto last = text.find_last_not_of(kBlanks);
  if (last == text.npos) return {};
  text = text.substr(0, last + 1);
  return std::basic_string<Char>(text.substr(text.find_first_not_of(kBlanks)));
}

// Releases what FormatMessage allocated, on every way out.
struct LocalBuffer {
  void* memory = nullptr;
  ~LocalBuffer() {
    if (memory != nullptr) LocalFree(memory);
  }
};

// Converts in two passes: the first, with a null output, only counts code units, and the second
// fills a string of that size. A failure in either pass yields "".
std::u16string WideFromUtf8(const std::string& text) {
  unsigned count = 0;
  if (Utf8ToUtf16(text.data(), static_cast<int>(text.size()), nullptr, &count) != ConversionOk) return {};
  std::u16string wide(count, u'\0');
  if (Utf8ToUtf16(text.data(), static_cast<int>(text.size()), wide.data(), &count) != ConversionOk) return {};
  wide.resize(count);
  return wide;
}

}  // namespace

// A linear search of the table. An unknown code, 0 included, gives "".
std::string FileErrorText(DWORD code) {
  const auto found = std::find_if(std::begin(kFileErrors), std::end(kFileErrors),
                                  [code](const FileError& entry) { return entry.code == code; });
  return found == std::end(kFileErrors) ? std::string() : std::string(found->text);
}

bool GetSystemErrorText(DWORD code, std::string& text) {
  LocalBuffer buffer;
  char* message = nullptr;
  const DWORD length =
      FormatMessageA(kFromSystem, nullptr, code, kEnglishUnitedStates, reinterpret_cast<LPSTR>(&message), 0, nullptr);
  // The pointer is handed to the guard before any check, so it is freed even when the length is 0.
  buffer.memory = message;
  if (length != 0 && message != nullptr) {
    text = Trimmed(std::string_view(message));
    return true;
  }
  // Reached when the system has no message for the code in that language.
  std::string builtIn = FileErrorText(code);
  if (builtIn.empty()) return false;
  text = std::move(builtIn);
  return true;
}

// Same steps as GetSystemErrorText, but in the caller's language rather than fixed US English.
bool GetSystemErrorTextW(DWORD code, std::u16string& text, LANGID language) {
  LocalBuffer buffer;
  char16_t* message = nullptr;
  const DWORD length =
      FormatMessageW(kFromSystem, nullptr, code, language, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  buffer.memory = message;
  if (length != 0 && message != nullptr) {
    text = Trimmed(std::u16string_view(message));
    return true;
  }
  const std::string builtIn = FileErrorText(code);
  if (builtIn.empty()) return false;
  text = WideFromUtf8(builtIn);
  return true;
}
