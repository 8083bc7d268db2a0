/*
 * Finds where a loaded module's file and folder lie and where the temporary folder is, sizing
 * buffers until the Windows calls fit.
 */
#include "win-common/src/path_helpers.h"

#include <vector>

#include "platform/include/kernel32.h"
#include "win-common/src/throw_win_error.h"

namespace WinCommon::PathHelpers {
namespace {

constexpr DWORD kStep = MAX_PATH;

}  // namespace

std::u16string GetModuleFilePath(HMODULE module) {
  // A name that does not fit comes back cut to the buffer's size: grow and ask again.
  std::vector<char16_t> buffer(kStep);
  DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A result equal to the buffer size means the name was cut; the buffer grows by MAX_PATH each
  // pass, 260 then 520 and so on.
  while (length == buffer.size()) {
    buffer.assign(buffer.size() + kStep, u'\0');
    length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (length == 0) WINCOMMON_THROW_MESSAGE("PathHelpers::GetModuleFileName failed");
  return std::u16string(buffer.data());
}

std::u16string GetModuleFolderPath(HMODULE module) {
  const std::u16string file = GetModuleFilePath(module);
  const auto separator = file.find_last_of(u"\\/");
  if (separator == std::u16string::npos) return {};
  // "C:\setup.exe" lies in "C:\", not in the drive-relative "C:".
  const bool driveRoot = separator == 2 && file[1] == u':';
  // Example: "C:\Tools\a.exe" gives "C:\Tools"; a path with no separator gives an empty string.
  return file.substr(0, driveRoot ? separator + 1 : separator);
}

std::u16string GetTempFolderPath() {
  // Called with no buffer, GetTempPathW returns the size needed including the terminator; the
  // short form is kept as the answer when GetLongPathNameW fails, for instance on a folder that
  // does not exist.
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) return {};
  std::vector<char16_t> shortForm(needed, u'\0');
  if (GetTempPathW(needed, shortForm.data()) == 0) return {};
  const std::u16string shortPath(shortForm.data());

  const DWORD longNeeded = GetLongPathNameW(shortPath.c_str(), nullptr, 0);
  if (longNeeded == 0) return shortPath;
  std::vector<char16_t> longForm(longNeeded, u'\0');
  if (GetLongPathNameW(shortPath.c_str(), longForm.data(), longNeeded) == 0) return shortPath;
  return std::u16string(longForm.data());
}

}  // namespace WinCommon::PathHelpers
