#include "platform/kernel32/modules.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/include/kernel32.h"
#include "platform/kernel32/own_image.h"
#include "platform/kernel32/proc_table.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

// Where the system libraries live; a 32-bit process on a 64-bit OS finds them through
// SysWOW64 as well.
constexpr std::u16string_view kSystemFolders[] = {u"C:\\Windows\\System32", u"C:\\Windows\\SysWOW64"};

HMODULE HandleOf(const SystemModule& module) {
  return reinterpret_cast<HMODULE>(const_cast<SystemModule*>(&module));
}

const SystemModule* SystemModuleOf(HMODULE handle) {
  for (const auto& module : SystemModules()) {
    if (HandleOf(module) == handle) return &module;
  }
  return nullptr;
}

std::optional<std::filesystem::path> ProgramFile() {
  std::error_code error;
  auto file = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return file;
}

// The Windows rule for a library name: no extension means ".dll", a trailing dot means
// "no extension".
std::u16string WithDefaultExtension(std::u16string file) {
  if (!file.empty() && file.back() == u'.') {
    file.pop_back();
  } else if (file.find(u'.') == std::u16string::npos) {
    file += u".dll";
  }
  return file;
}

struct ModuleName {
  std::u16string folder;  // empty for a bare name
  std::u16string file;    // with the default extension applied
  std::u16string written_file;  // as written
};

ModuleName SplitModuleName(std::u16string_view name) {
  std::u16string text(name);
  std::replace(text.begin(), text.end(), u'/', u'\\');
  if (text.starts_with(u"\\\\?\\")) text.erase(0, 4);
  const auto slash = text.rfind(u'\\');
  if (slash == std::u16string::npos) {
    // "C:kernel32.dll" names a file relative to a drive: never a system folder.
    if (text.find(u':') != std::u16string::npos) return {u"?", text, text};
    return {u"", WithDefaultExtension(text), text};
  }
  const std::u16string file = text.substr(slash + 1);
  return {text.substr(0, slash), WithDefaultExtension(file), file};
}

// The module a name or path designates, or NULL: a library of the table by its name or by
// its path in a system folder, or the program by its file name or full Windows path.
HMODULE FindModule(std::u16string_view name) {
  const ModuleName split = SplitModuleName(name);
  const std::u16string& folder = split.folder;
  const std::u16string& file = split.file;
  const std::u16string& written_file = split.written_file;
  const bool in_system_folder =
      folder.empty() || std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                                    [&](std::u16string_view system) { return EqualsIgnoreCase(folder, system); });
  if (in_system_folder) {
    for (const auto& module : SystemModules()) {
      if (EqualsIgnoreCase(file, module.file_name)) return HandleOf(module);
    }
  }
  if (const auto program = ProgramFile()) {
    // The program's Linux file name may have no extension; take the name as written too.
    const std::u16string program_path = ToWindowsPath(*program);
    const std::u16string program_folder = program_path.substr(0, program_path.rfind(u'\\'));
    const std::u16string program_name = ToUtf16(program->filename().string());
    const bool names_program = EqualsIgnoreCase(file, program_name) || EqualsIgnoreCase(written_file, program_name);
    if (names_program && (folder.empty() || EqualsIgnoreCase(folder, program_folder))) {
      return ProgramModule();
    }
  }
  return nullptr;
}

HMODULE LoadModule(LPCWSTR file_name) {
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Every module this port provides is linked into the process and lives in System32, so
  // it is found in any search order and loading only hands out its handle.
  const HMODULE module = *file_name == u'\0' ? nullptr : FindModule(file_name);
  if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                               LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

// The load flags this port handles: the altered search path or search-folder choices, not
// both (Windows refuses that mix too). Loading as data or image resource is not provided.
bool ValidLoadFlags(DWORD flags) {
  if ((flags & ~(kSearchFlags | LOAD_WITH_ALTERED_SEARCH_PATH)) != 0) return false;
  return !((flags & LOAD_WITH_ALTERED_SEARCH_PATH) && (flags & kSearchFlags));
}

std::u16string ModuleFileName(HMODULE module, bool& found) {
  found = true;
  if (IsProgramModule(module)) {
    if (const auto program = ProgramFile()) return ToWindowsPath(*program);
  } else if (const auto* system = SystemModuleOf(module)) {
    return std::u16string(kSystemFolders[0]) + u"\\" + std::u16string(system->file_name);
  }
  found = false;
  return {};
}

}  // namespace

// The image base of the running program, the handle its resources are found under.
HMODULE ProgramModule() { return ExecutableModuleHandle(); }

bool IsProgramModule(HMODULE module) { return module == nullptr || module == ProgramModule(); }

}  // namespace pv::platform

using pv::platform::IsProgramModule;

HMODULE GetModuleHandleW(LPCWSTR module_name) {
  if (module_name == nullptr) return pv::platform::ProgramModule();
  const HMODULE module = pv::platform::FindModule(module_name);
  if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

HMODULE GetModuleHandleA(LPCSTR module_name) {
  if (module_name == nullptr) return pv::platform::ProgramModule();
  return GetModuleHandleW(pv::platform::ToUtf16(module_name).c_str());
}

HMODULE LoadLibraryW(LPCWSTR file_name) { return pv::platform::LoadModule(file_name); }

HMODULE LoadLibraryExW(LPCWSTR file_name, HANDLE file, DWORD flags) {
  if (file != nullptr || !pv::platform::ValidLoadFlags(flags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pv::platform::LoadModule(file_name);
}

HMODULE LoadLibraryExA(LPCSTR file_name, HANDLE file, DWORD flags) {
  if (file_name == nullptr) return LoadLibraryExW(nullptr, file, flags);
  return LoadLibraryExW(pv::platform::ToUtf16(file_name).c_str(), file, flags);
}

BOOL FreeLibrary(HMODULE module) {
  // The modules are part of the process image and are never unloaded, as a library that
  // the program imports statically is not.
  if (module == nullptr || (!IsProgramModule(module) && pv::platform::SystemModuleOf(module) == nullptr)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name) {
  const pv::platform::SystemModule* system = nullptr;
  if (!IsProgramModule(module)) {
    system = pv::platform::SystemModuleOf(module);
    if (system == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  }
  // Names below 0x10000 are ordinals; nothing here is exported by ordinal, and the program
  // exports nothing.
  if (system != nullptr && reinterpret_cast<ULONG_PTR>(proc_name) >= 0x10000) {
    for (const auto& function : system->exports) {
      if (function.name == proc_name) return function.address;
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL SetDefaultDllDirectories(DWORD directory_flags) {
  if (directory_flags == 0 || (directory_flags & ~pv::platform::kSearchFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Every module of this port is in System32 and already loaded, which each allowed search
  // order finds, so the choice changes no later load.
  return TRUE;
}

namespace {

// Windows' cut for a name that does not fit: size-1 units and the terminator, result
// `size`, ERROR_INSUFFICIENT_BUFFER.
template <typename Char>
DWORD CopyModuleFileName(const std::basic_string<Char>& name, Char* buffer, DWORD size, std::size_t fit) {
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (name.size() < size) {
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    return static_cast<DWORD>(name.size());
  }
  std::copy(name.begin(), name.begin() + fit, buffer);
  buffer[fit] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size) {
  bool found = false;
  const std::u16string name = pv::platform::ModuleFileName(module, found);
  if (!found) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (file_name == nullptr && size != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyModuleFileName(name, file_name, size, size == 0 ? 0 : size - 1);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size) {
  bool found = false;
  const std::string name = pv::platform::ToUtf8(pv::platform::ModuleFileName(module, found));
  if (!found) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (file_name == nullptr && size != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A cut name ends on a whole character, never inside a UTF-8 sequence.
  std::size_t fit = size == 0 ? 0 : std::min<std::size_t>(size - 1, name.size());
  while (fit > 0 && fit < name.size() && (static_cast<unsigned char>(name[fit]) & 0xC0) == 0x80) --fit;
  return CopyModuleFileName(name, file_name, size, fit);
}
