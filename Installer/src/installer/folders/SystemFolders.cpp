/*
 * Wraps the Win32 file calls the folder functions need: existence checks by file attributes,
 * recursive folder creation that makes parents first, and recursive removal of a file or tree.
 * Failures become std::runtime_error, whose text joins the action, the path in UTF-8 and the
 * formatted Windows error.
 */
#include "Installer/src/installer/folders/SystemFolders.h"

#include <stdexcept>

#include "Installer/src/installer/folders/PathJoin.h"
#include "Installer/src/installer/msi/error_texts.h"
#include "platform/include/kernel32.h"
#include "platform/include/winerror.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

namespace {

std::u16string FromBuffer(const char16_t* buffer) { return std::u16string(buffer); }

[[noreturn]] void RaiseFor(const char* what, const std::u16string& path, DWORD code) {
  throw std::runtime_error(std::string(what) + " \"" + pv::platform::ToUtf8(path) +
                           "\": " + MSIInstaller::FormatSystemError(code));
}

bool IsFolder(const std::u16string& path, DWORD& attributes) {
  attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::u16string WithoutTrailingSeparators(std::u16string path) {
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

}  // namespace

std::filesystem::path FileSystemPath(const std::u16string& path) {
  try {
    // An empty optional and a thrown conversion both give an empty path.
    return pv::platform::ToLinuxPath(path).value_or(std::filesystem::path());
  } catch (const std::exception&) {
    return {};
  }
}

bool PathExists(const std::u16string& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void CreateFolders(const std::u16string& path) {
  const std::u16string folder = WithoutTrailingSeparators(path);
  DWORD attributes = 0;
  if (folder.empty() || IsFolder(folder, attributes)) return;
  const auto separator = folder.find_last_of(u"\\/");
  if (separator != std::u16string::npos && separator > 0) {
    // "C:\x": the parent of a top-level folder is the drive root "C:\".
    const std::u16string parent = folder.substr(0, separator == 2 && folder[1] == u':' ? 3 : separator);
    if (parent != folder) CreateFolders(parent);
  }
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    // The folder may appear between the check and this call; that counts as success only if what
    // exists is a folder, so a file of that name still raises.
    if (error == ERROR_ALREADY_EXISTS && IsFolder(folder, attributes)) return;
    RaiseFor("Cannot create folder", folder, error);
  }
}

void RemoveTree(const std::u16string& path) {
  DWORD attributes = 0;
  if (!IsFolder(path, attributes)) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // DeleteFileW fails on read-only files, so the flag is cleared first.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) RaiseFor("Cannot delete file", path, GetLastError());
    return;
  }
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW(JoinPath(path, u"*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    try {
      do {
        const std::u16string name = FromBuffer(entry.cFileName);
        if (name != u"." && name != u"..") RemoveTree(JoinPath(path, name));
      } while (FindNextFileW(find, &entry));
    } catch (...) {
      FindClose(find);
      throw;
    }
    FindClose(find);
  }
  if (!RemoveDirectoryW(path.c_str())) RaiseFor("Cannot remove folder", path, GetLastError());
}

}  // namespace ZundInstaller
