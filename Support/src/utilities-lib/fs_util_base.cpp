#include "Support/src/utilities-lib/fs_util_base.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include <boost/format.hpp>

#include "Installer/src/installer/logging/log.h"
#include "Support/src/utilities-lib/proc_util.h"
#include "Support/src/utilities-lib/system_error_text.h"
#include "platform/include/kernel32.h"
#include "platform/include/winerror.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"

// The internal removals log under their own names.
#define PV_LOG_NAMED(function, severity, parts)                                                    \
  ::Log::Statement(::Log::Module::Utilities, ::Log::Level::severity, __FILE__, __LINE__, function, \
                   [&](::Log::Message& pvLogMessage) { pvLogMessage << parts; })

namespace {

constexpr LANGID kEnglishUs = 0x0409;

// The scripts wait 2 seconds, then remove the target until it is gone, pausing 5 seconds
// between rounds. The file script finally tries the file's folder once (it goes only when
// empty), since the file was often the last thing keeping it.
constexpr char kFileScript[] =
    "rem the script %1% will be removed after reboot \r\n"
    "\r\n"
    "timeout 2 \r\n"
    ":RepeatRemove \r\n"
    "if exist \"%2%\" del \"%2%\" \r\n"
    "if exist \"%2%\" timeout 5 \r\n"
    "if exist \"%2%\" goto RepeatRemove \r\n"
    "rmdir \"%3%\" \r\n"
    "exit";
constexpr char kFolderScript[] =
    "rem the script %1% will be removed after reboot \r\n"
    "\r\n"
    "timeout 2 \r\n"
    ":RepeatRemove \r\n"
    "if exist \"%2%\" rmdir \"%2%\" \r\n"
    "if exist \"%2%\" timeout 5 \r\n"
    "if exist \"%2%\" goto RepeatRemove \r\n"
    "exit";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string ChildPath(const std::u16string& folder, const std::u16string& name) {
  const bool bareDrive = folder.size() == 2 && folder[1] == u':';
  if (folder.empty() || IsSeparator(folder.back()) || bareDrive) return folder + name;
  return folder + u'\\' + name;
}

std::u16string FileName(const std::u16string& path) {
  const auto separator = path.find_last_of(u"\\/");
  return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// The path without its last element and the separators before it; a root stays whole.
std::u16string ParentFolder(const std::u16string& path) {
  auto separator = path.find_last_of(u"\\/");
  if (separator == std::u16string::npos) return {};
  while (separator > 0 && IsSeparator(path[separator - 1])) --separator;
  const bool driveRoot = separator == 2 && path[1] == u':';
  if (separator == 0 || driveRoot) return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

// The file-system code page of this machine is UTF-8; a text it cannot hold (an unpaired
// surrogate) is refused rather than written with a stand-in character that would name
// another file.
std::string FileSystemText(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      throw std::system_error(static_cast<int>(ERROR_NO_UNICODE_TRANSLATION), std::system_category(),
                              "path not representable in the file-system code page");
    }
  }
  return pv::platform::ToUtf8(text);
}

std::string ErrorText(DWORD code) {
  std::u16string text = pv::platform::ToUtf16(std::to_string(code));
  if (code != 0) GetSystemErrorTextW(code, text, kEnglishUs);
  return pv::platform::ToUtf8(text);
}

// Writes the script as a text-mode stream would (every LF becomes CR LF); false when the
// file cannot be created.
bool WriteScript(const std::u16string& path, const std::string& text) {
  std::optional<std::filesystem::path> file;
  try {
    file = pv::platform::ToLinuxPath(path);
  } catch (const std::exception&) {
    return false;
  }
  if (!file) return false;
  std::ofstream out(*file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const char c : text) {
    if (c == '\n') out.put('\r');
    out.put(c);
  }
  return true;
}

void StartScript(const char* function, const std::u16string& script, const std::string& text) {
  if (!WriteScript(script, text)) return;
  CreateProcessNoWait(script, CREATE_NO_WINDOW, false);
  PV_LOG_NAMED(function, Warning, "Start force-removing script: " << script);
  // The script cannot remove itself while it runs; the next restart does.
  MoveFileExW(script.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void ForceRemoveFile(const std::u16string& file) {
  PV_LOG_NAMED("_ForceRemoveFile", Warning, "force-removing file: " << file);
  const std::u16string script = GetForceRemoveScriptPath("_hrmf", file);
  const std::string text = (boost::format(kFileScript) % pv::platform::ToUtf8(FileName(script)) %
                            FileSystemText(file) % pv::platform::ToUtf8(ParentFolder(file)))
                               .str();
  StartScript("_ForceRemoveFile", script, text);
}

void ForceRemoveDir(const std::u16string& folder) {
  PV_LOG_NAMED("_ForceRemoveDir", Warning, "force-removing dir: " << folder);
  const std::u16string script = GetForceRemoveScriptPath("_hrmd", folder);
  const std::string text =
      (boost::format(kFolderScript) % pv::platform::ToUtf8(FileName(script)) % pv::platform::ToUtf8(folder)).str();
  StartScript("_ForceRemoveDir", script, text);
}

void LogRemovalFailure(const std::u16string& path, DWORD error) {
  PV_LOG_NAMED("DeleteFolderEx", Warning,
               "Failed to remove " << path << ". Error:" << error << " (" << ErrorText(error)
                             << "). Go to force removing ...");
}

}  // namespace

void DeleteFolderEx(const std::u16string& folder) {
  std::vector<std::u16string> files;
  std::vector<std::u16string> folders;
  WIN32_FIND_DATAW entry{};
  const std::u16string pattern = folder + u"\\*";
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name(entry.cFileName);
      if (name == u"." || name == u"..") continue;
      const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      (isFolder ? folders : files).push_back(ChildPath(folder, name));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  for (const auto& file : files) {
    if (!DeleteFileW(file.c_str())) {
      LogRemovalFailure(file, GetLastError());
      ForceRemoveFile(file);
    }
  }
  for (const auto& subfolder : folders) DeleteFolderEx(subfolder);
  if (!RemoveDirectoryW(folder.c_str())) {
    LogRemovalFailure(folder, GetLastError());
    ForceRemoveDir(folder);
  }
}
