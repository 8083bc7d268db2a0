/*
 * Tests the module calls. The three system libraries resolve from many spellings and report paths
 * under C:\Windows\System32. The program is the null module, and GetProcAddress returns the
 * process's own functions. Other tests cover LoadLibraryEx flags, SetDefaultDllDirectories, and
 * GetModuleFileName truncating its result as Windows does. ProgramPath maps the running binary's
 * Linux path to Windows form, and FileNameOf reads a module's name through GetModuleFileNameW.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/ntdll.h"
#include "platform/include/user32.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"

namespace {

// /proc/self/exe links to the running binary; ToWindowsPath converts its Linux path to the Windows
// form the module calls report.
std::u16string ProgramPath() { return pv::platform::ToWindowsPath(std::filesystem::read_symlink("/proc/self/exe")); }

std::u16string FileNameOf(HMODULE module) {
  char16_t buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
  return std::u16string(buffer, length);
}

// Accepted forms are: a bare name, a name without ".dll", any case, a full path under System32 or
// SysWOW64, and a "\\?\" prefix. Refused forms are: a trailing dot, another extension, another
// drive or folder, a drive-relative "C:" name, and an empty string.
TEST(Modules, NamesOfSystemLibraries) {
  struct Case {
    std::u16string name;
    const char16_t* module;  // the library it names, or null for a missing one
  };
  const std::vector<Case> cases = {
      {u"ntdll.dll", u"ntdll.dll"},
      {u"NTDLL", u"ntdll.dll"},
      {u"kernel32", u"kernel32.dll"},
      {u"Kernel32.DLL", u"kernel32.dll"},
      {u"User32.dll", u"user32.dll"},
      {u"C:\\Windows\\System32\\kernel32.dll", u"kernel32.dll"},
      {u"c:/windows/syswow64/NTDLL.DLL", u"ntdll.dll"},
      {u"\\\\?\\C:\\Windows\\System32\\user32.dll", u"user32.dll"},
      {u"kernel32.", nullptr},  // a trailing dot means "no extension"
      {u"kernel32.exe", nullptr},
      {u"D:\\Windows\\System32\\kernel32.dll", nullptr},
      {u"C:\\Temp\\kernel32.dll", nullptr},
      {u"C:kernel32.dll", nullptr},
      {u"nosuchlibrary.dll", nullptr},
      {u"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pv::platform::ToUtf8(c.name));
    SetLastError(0);
    const HMODULE by_handle = GetModuleHandleW(c.name.c_str());
    const HMODULE by_load = LoadLibraryW(c.name.c_str());
    // GetModuleHandleW and LoadLibraryW must agree; for a miss, both return null and leave
    // ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(by_handle, by_load);
    if (c.module == nullptr) {
      EXPECT_EQ(by_handle, nullptr);
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    } else {
      ASSERT_NE(by_handle, nullptr);
      // The SysWOW64 spelling also reports the System32 path.
      EXPECT_EQ(FileNameOf(by_handle), u"C:\\Windows\\System32\\" + std::u16string(c.module));
      EXPECT_EQ(FreeLibrary(by_load), TRUE);
      // The library stays: it is part of the process.
      EXPECT_EQ(GetModuleHandleW(c.name.c_str()), by_handle);
    }
  }
  EXPECT_EQ(GetModuleHandleA("KERNEL32.dll"), GetModuleHandleW(u"kernel32.dll"));
}

TEST(Modules, TheProgramIsNullAndItsOwnName) {
  const HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), program);
  const std::u16string path = ProgramPath();
  EXPECT_EQ(GetModuleHandleW(path.c_str()), program);
  // The text after the last backslash is the bare file name, and it also resolves to the program.
  EXPECT_EQ(GetModuleHandleW(path.substr(path.rfind(u'\\') + 1).c_str()), program);
  EXPECT_EQ(FileNameOf(program), path);
  EXPECT_EQ(FileNameOf(nullptr), path);
  EXPECT_EQ(FreeLibrary(program), TRUE);
}

TEST(Modules, ProcedureLookUp) {
  const HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
  const HMODULE ntdll = GetModuleHandleW(u"ntdll.dll");
  const HMODULE user32 = GetModuleHandleW(u"user32.dll");
  struct Case {
    HMODULE module;
    LPCSTR name;
    FARPROC expected;  // null when missing
    DWORD error;
  };
  // Each function pointer is cast through void (*)() to FARPROC, so that the expected addresses
  // are the process's own functions.
  const auto address = [](auto function) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function)); };
  // Export names match case-sensitively and only within their own module. Lookup by ordinal fails,
  // the program module exports nothing, and an unknown module handle gives ERROR_MOD_NOT_FOUND
  // rather than ERROR_PROC_NOT_FOUND.
  const std::vector<Case> cases = {
      {kernel32, "IsWow64Process", address(&IsWow64Process), 0},
      {kernel32, "SetDefaultDllDirectories", address(&SetDefaultDllDirectories), 0},
      {kernel32, "GetNativeSystemInfo", address(&GetNativeSystemInfo), 0},
      {ntdll, "RtlGetVersion", address(&RtlGetVersion), 0},
      {user32, "GetSystemMetrics", address(&GetSystemMetrics), 0},
      {kernel32, "iswow64process", nullptr, ERROR_PROC_NOT_FOUND},  // export names keep their case
      {kernel32, "RtlGetVersion", nullptr, ERROR_PROC_NOT_FOUND},   // not kernel32's
      {kernel32, "NoSuchFunction", nullptr, ERROR_PROC_NOT_FOUND},
      {kernel32, reinterpret_cast<LPCSTR>(ULONG_PTR{1}), nullptr, ERROR_PROC_NOT_FOUND},  // by ordinal
      {nullptr, "IsWow64Process", nullptr, ERROR_PROC_NOT_FOUND},                         // the program exports nothing
      {GetModuleHandleW(nullptr), "main", nullptr, ERROR_PROC_NOT_FOUND},
      {reinterpret_cast<HMODULE>(ULONG_PTR{0x1234}), "IsWow64Process", nullptr, ERROR_MOD_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // A name below 0x10000 is an ordinal rather than a string, so it is printed as "(ordinal)"
    // instead of being read.
    SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(c.name) < 0x10000 ? "(ordinal)" : c.name);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(c.module, c.name), c.expected);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(Modules, CallingThroughTheTable) {
  const auto get_tick_count64 =
      reinterpret_cast<ULONGLONG (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64"));
  ASSERT_NE(get_tick_count64, nullptr);
  const ULONGLONG direct = GetTickCount64();
  // The pointer from the table is the same clock function, so a later call through it cannot
  // return less.
  EXPECT_GE(get_tick_count64(), direct);
}

TEST(Modules, LoadFlags) {
  struct Case {
    const char* name;
    HANDLE file;
    DWORD flags;
    bool loads;
    DWORD error;
  };
  const HANDLE some_file = reinterpret_cast<HANDLE>(ULONG_PTR{0x100});
  // The search flags load the libraries. LOAD_WITH_ALTERED_SEARCH_PATH combined with a
  // LOAD_LIBRARY_SEARCH flag is refused, and so are the datafile flag, a non-null file handle and
  // a null name. A successful load leaves the last error at 0.
  const std::vector<Case> cases = {
      {"ntdll.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32, true, 0},
      {"user32.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH, true, 0},
      {"kernel32.dll", nullptr, 0, true, 0},
      {"kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32, true, 0},
      {"nosuchlibrary.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32, false, ERROR_MOD_NOT_FOUND},
      {"ntdll.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | LOAD_LIBRARY_SEARCH_SYSTEM32, false,
       ERROR_INVALID_PARAMETER},
      {"ntdll.dll", nullptr, 0x2 /* LOAD_LIBRARY_AS_DATAFILE */, false, ERROR_INVALID_PARAMETER},
      {"ntdll.dll", some_file, 0, false, ERROR_INVALID_PARAMETER},
      {nullptr, nullptr, 0, false, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    SetLastError(0);
    const HMODULE module = LoadLibraryExA(c.name, c.file, c.flags);
    EXPECT_EQ(module != nullptr, c.loads);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Modules, FreeingWhatIsNoModule) {
  for (const HMODULE module : {HMODULE{nullptr}, reinterpret_cast<HMODULE>(ULONG_PTR{0x1234})}) {
    SetLastError(0);
    EXPECT_EQ(FreeLibrary(module), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
}

TEST(Modules, DefaultDllDirectories) {
  struct Case {
    DWORD flags;
    BOOL result;
  };
  // The LOAD_LIBRARY_SEARCH flags and their combinations are accepted. Zero,
  // LOAD_WITH_ALTERED_SEARCH_PATH, and any set that includes 0x1 are refused with
  // ERROR_INVALID_PARAMETER.
  const std::vector<Case> cases = {
      {LOAD_LIBRARY_SEARCH_SYSTEM32, TRUE},
      {LOAD_LIBRARY_SEARCH_DEFAULT_DIRS, TRUE},
      {LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS, TRUE},
      {0, FALSE},
      {LOAD_WITH_ALTERED_SEARCH_PATH, FALSE},
      {LOAD_LIBRARY_SEARCH_SYSTEM32 | 0x1, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    SetLastError(0);
    EXPECT_EQ(SetDefaultDllDirectories(c.flags), c.result);
    EXPECT_EQ(GetLastError(), c.result ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
  }
  // Later loads still find the system libraries.
  EXPECT_NE(LoadLibraryW(u"ntdll.dll"), nullptr);
}

// Take a path of 20 characters. A buffer of 21 returns 20 with the whole path. A buffer of 20
// returns 20, with 19 characters plus a terminator and ERROR_INSUFFICIENT_BUFFER. A buffer of 4
// returns 4 with 3 characters, a buffer of 1 returns 1 with only the terminator, and a buffer of 0
// returns 0 and writes nothing.
TEST(ModuleFileName, CutToTheBufferAsWindowsDoes) {
  const std::u16string path = ProgramPath();
  ASSERT_TRUE(path.starts_with(u"Z:\\") || path.starts_with(u"C:\\"));
  const auto size = static_cast<DWORD>(path.size());
  struct Case {
    DWORD buffer_size;
    DWORD result;
    std::u16string text;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {size + 1, size, path, 0},
      {size + 50, size, path, 0},
      {size, size, path.substr(0, size - 1), ERROR_INSUFFICIENT_BUFFER},
      {4, 4, path.substr(0, 3), ERROR_INSUFFICIENT_BUFFER},
      {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
      {0, 0, u"", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buffer_size);
    // The buffer is one slot longer and filled with '#', so that any write past the stated size
    // shows up at index buffer_size.
    std::u16string buffer(c.buffer_size + 1, u'#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), c.buffer_size), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    if (c.buffer_size > 0) {
      // The expected text must be followed by a terminator inside the buffer.
      EXPECT_EQ(buffer.substr(0, c.text.size() + 1), c.text + u'\0');
    }
    EXPECT_EQ(buffer[c.buffer_size], u'#');  // nothing written past the buffer

    std::string narrow(c.buffer_size + 1, '#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, narrow.data(), c.buffer_size), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    if (c.buffer_size > 0) {
      // c_str() stops at the written terminator, so this compares the narrow result with the UTF-8
      // form of the expected text.
      EXPECT_EQ(narrow.c_str(), pv::platform::ToUtf8(c.text));
    }
    EXPECT_EQ(narrow[c.buffer_size], '#');
  }
}

TEST(ModuleFileName, GrowingBufferGetsTheWholePath) {
  // The caller's pattern: grow while the result fills the buffer.
  std::u16string buffer(8, u'\0');
  DWORD length = 0;
  // A result equal to the buffer size means truncation, so the buffer grows by 8 each time. For a
  // 30-character path, sizes 8, 16 and 24 return their own size, and size 32 returns 30.
  while ((length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()))) == buffer.size()) {
    buffer.resize(buffer.size() + 8);
  }
  EXPECT_EQ(buffer.substr(0, length), ProgramPath());
}

TEST(ModuleFileName, UnknownModuleAndNoMachineRoot) {
  char16_t buffer[MAX_PATH];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(ULONG_PTR{0x1234}), buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // The program still has a path (on drive Z:) when no machine root is set.
  const char* saved = std::getenv("PV_MACHINE_ROOT");
  // The variable is saved only if it was set, so that it is restored afterwards and not left
  // defined when it was absent.
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::unsetenv("PV_MACHINE_ROOT");
  EXPECT_TRUE(FileNameOf(nullptr).starts_with(u"Z:\\"));
  if (previous) ::setenv("PV_MACHINE_ROOT", previous->c_str(), 1);
}

}  // namespace
