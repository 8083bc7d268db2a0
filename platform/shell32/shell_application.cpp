// The desktop shell's application object: ShellExecute on behalf of a caller. The shell
// starts programs itself, so they run as the desktop's user without the caller's
// administrator rights, and the caller neither waits for them nor gets a handle.

#include "platform/shell32/shell_application.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/kernel32/unelevated_start.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/ole32/multi_interface_object.h"
#include "platform/shell32/desktop_shell.h"
#include "platform/shell32/shell_paths.h"
#include "platform/shell32/shell_records.h"

namespace pv::platform {
namespace {

// The text of a VT_BSTR variant (nullopt for VT_EMPTY); false for any other type.
bool TextOf(const VARIANT& variant, std::optional<std::u16string>& text) {
  if (variant.vt == VT_EMPTY) {
    text.reset();
    return true;
  }
  if (variant.vt != VT_BSTR) return false;
  // A null BSTR counts as empty text, not absent, so the record keeps the argument as passed but
  // empty.
  text = variant.bstrVal == nullptr ? std::u16string() : std::u16string(variant.bstrVal, SysStringLen(variant.bstrVal));
  return true;
}

// Accepts the show command as a 32-bit or 16-bit integer. An empty variant means SW_SHOWNORMAL,
// and any other type makes ShellExecute fail with E_INVALIDARG.
bool ShowOf(const VARIANT& variant, INT& show) {
  if (variant.vt == VT_I4) {
    show = variant.lVal;
  } else if (variant.vt == VT_I2) {
    show = variant.iVal;
  } else if (variant.vt == VT_EMPTY) {
    show = SW_SHOWNORMAL;
  } else {
    return false;
  }
  return true;
}

// Compares only the last four characters, ignoring case. Only such files are started as programs;
// other existing files are only checked and recorded.
bool EndsWithExe(const std::u16string& path) {
  return path.size() >= 4 && EqualsIgnoreCase(std::u16string_view(path).substr(path.size() - 4), u".exe");
}

// ShellExecute checks every argument before it touches the machine root, then requires a running
// desktop shell. A file path must exist, and an .exe is started in the shell's session before the
// request is appended to the record file.
class ShellApplication final
    : public com::MultiInterfaceObject<com::Exposes<IShellDispatch2, IID_IShellDispatch2, IID_IDispatch>> {
 public:
  HRESULT ShellExecute(BSTR file, VARIANT arguments, VARIANT directory, VARIANT operation, VARIANT show) override {
    ShellExecuteRecord record;
    std::optional<std::u16string> verb;
    if (!TextOf(arguments, record.parameters) || !TextOf(directory, record.directory) || !TextOf(operation, verb) ||
        !ShowOf(show, record.show)) {
      return E_INVALIDARG;
    }
    // Only the default verb (absent or empty) and "open" in any case are accepted.
    if (verb && !verb->empty() && !EqualsIgnoreCase(*verb, u"open")) return E_INVALIDARG;
    record.verb = verb;
    record.file = file == nullptr ? std::u16string() : std::u16string(file, SysStringLen(file));
    if (record.file.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    try {
      const auto root = MachineRoot();
      const auto shell = RunningDesktopShell(root);
      // Without a running desktop shell, nothing is started or recorded.
      if (!shell) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
      if (const auto scheme = AddressScheme(record.file)) {
        if (!HasAssociatedScheme(*scheme)) return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
      } else {
        std::u16string windows_path = record.file;
        // A relative file is joined to the directory with a backslash: "setup.exe" in "C:\Temp"
        // becomes "C:\Temp\setup.exe". The record still keeps the file as passed.
        if (IsRelativePath(windows_path) && record.directory && !record.directory->empty()) {
          windows_path = *record.directory + u"\\" + windows_path;
        }
        const auto path = ToLinuxPath(windows_path);
        if (!path) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        std::error_code error;
        if (!std::filesystem::exists(*path, error)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (EndsWithExe(windows_path)) {
          const HRESULT started = Start(windows_path, record.parameters, shell->session, record.process_id);
          if (FAILED(started)) return started;
        }
      }
      // Addresses with a handled scheme reach this point without being opened. They are only
      // recorded.
      AppendShellExecuteRecord(root, record);
      return S_OK;
    } catch (const std::exception& error) {
      // Failures such as an unusable machine root are reported on stderr and returned as
      // ERROR_NOT_READY.
      std::fprintf(stderr, "IShellDispatch2::ShellExecute: %s\n", error.what());
      return HRESULT_FROM_WIN32(ERROR_NOT_READY);
    }
  }

 private:
  static HRESULT Start(const std::u16string& program, const std::optional<std::u16string>& arguments,
                       DWORD session, std::optional<DWORD>& process_id) {
    // The program is quoted so that spaces in its path stay one token. The arguments follow
    // unquoted.
    std::u16string command_line = u"\"" + program + u"\"";
    if (arguments && !arguments->empty()) command_line += u" " + *arguments;
    PROCESS_INFORMATION process{};
    if (!CreateProcessUnelevated(command_line.c_str(), session, &process)) {
      return HRESULT_FROM_WIN32(GetLastError());
    }
    // Both handles are closed at once, so only the process id leaves this function, stored in the
    // record.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process_id = process.dwProcessId;
    return S_OK;
  }
};

}  // namespace

IShellDispatch2* NewShellApplication() { return new ShellApplication(); }

}  // namespace pv::platform
