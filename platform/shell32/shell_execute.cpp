// ShellExecuteW: what the shell would open, checked and recorded in the machine root.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/shell32/shell_paths.h"
#include "platform/shell32/shell_records.h"

namespace {

// ShellExecuteW returns an integer code through the HINSTANCE, not a module handle.
HINSTANCE Result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

// Sets the thread's last error and returns the legacy code, so a caller can read the failure from
// either.
HINSTANCE Fail(INT code, DWORD error) {
  SetLastError(error);
  return Result(code);
}

// Keeps null distinct from empty text, so the record shows which arguments were passed at all.
std::optional<std::u16string> Optional(LPCWSTR text) {
  return text == nullptr ? std::nullopt : std::optional<std::u16string>(text);
}

}  // namespace

// Runs the same checks as the shell application object, but needs no running desktop shell and
// never starts a program. An address with a handled scheme or an existing file is recorded.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show) {
  (void)owner;
  using namespace pv::platform;
  if (file == nullptr || *file == u'\0') return Fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  if (operation != nullptr && *operation != u'\0' && !EqualsIgnoreCase(operation, u"open")) {
    return Fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  }
  try {
    const std::u16string_view target(file);
    if (const auto scheme = AddressScheme(target)) {
      if (!HasAssociatedScheme(*scheme)) return Fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    } else {
      std::u16string windows_path(target);
      if (IsRelativePath(target) && directory != nullptr && *directory != u'\0') {
        windows_path = std::u16string(directory) + u"\\" + windows_path;
      }
      const auto path = ToLinuxPath(windows_path);
      if (!path) return Fail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
      std::error_code error;
      if (!std::filesystem::exists(*path, error)) return Fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    }
    // The show value is recorded as passed. The process id stays empty because nothing is started.
    AppendShellExecuteRecord(MachineRoot(), {Optional(operation), std::u16string(file), Optional(parameters),
                                             Optional(directory), show, std::nullopt});
    return Result(42);  // any value above 32 means success
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ShellExecuteW: %s\n", error.what());
    // Exceptions, such as an unusable machine root, are reported on stderr and return 0 with
    // ERROR_NOT_READY as the last error.
    return Fail(0, ERROR_NOT_READY);
  }
}
