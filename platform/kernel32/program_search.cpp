/*
 * Resolves the program file that a CreateProcessW-style command line names. The result is either a
 * Linux path paired with the Windows path rebuilt from it, or ERROR_FILE_NOT_FOUND. FindProgram
 * cuts out candidate names. FindName adds .exe and chooses between a direct lookup and the search
 * folders. AsProgramFile maps a Windows path to a regular file on the Linux side.
 */
#include "platform/kernel32/program_search.h"

#include <optional>
#include <vector>

#include "platform/include/winerror.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"

namespace pv::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A colon counts as a folder, so a name such as C:x.exe is taken as given and not searched.
bool HasFolder(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

// Only a dot in the last component counts. For "dir.v2\tool", file is "tool", so .exe gets added.
bool HasExtension(std::u16string_view name) {
  const auto last_separator = name.find_last_of(u"\\/:");
  const auto file = last_separator == std::u16string_view::npos ? name : name.substr(last_separator + 1);
  return file.find(u'.') != std::u16string_view::npos;
}

// Path translation can throw when there is no usable machine root; that case is treated like a
// missing file.
std::optional<ProgramFile> AsProgramFile(std::u16string_view windows_path) {
  try {
    const auto linux_path = ToLinuxPath(windows_path);
    std::error_code error;
    if (!linux_path || !std::filesystem::is_regular_file(*linux_path, error)) return std::nullopt;
    return ProgramFile{*linux_path, ToWindowsPath(*linux_path)};
  } catch (const MachineRootError&) {
    return std::nullopt;
  }
}

// The order of this list is the search order. If /proc/self/exe cannot be read, the image folder
// is left out.
std::vector<std::u16string> SearchFolders() {
  std::vector<std::u16string> folders;
  std::error_code error;
  const auto image = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(ToWindowsPath(image.parent_path()));
  folders.push_back(ToWindowsPath(std::filesystem::current_path(error)));
  folders.push_back(u"C:\\Windows\\System32");
  folders.push_back(u"C:\\Windows");
  return folders;
}

std::optional<ProgramFile> FindName(std::u16string_view name) {
  std::u16string file(name);
  if (file.empty()) return std::nullopt;
  if (!HasExtension(file)) file += u".exe";
  if (HasFolder(file)) return AsProgramFile(file);
  for (const auto& folder : SearchFolders()) {
    if (auto found = AsProgramFile(folder + u"\\" + file)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::variant<ProgramFile, DWORD> FindProgram(std::u16string_view command_line) {
  std::u16string_view text = command_line;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);

  // A quoted name is tried only as a whole, never split at blanks. If the closing quote is
  // missing, the rest of the line is the name.
  if (!text.empty() && text.front() == u'"') {
    const auto close = text.find(u'"', 1);
    const auto name = text.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
    if (auto found = FindName(name)) return *found;
    return ERROR_FILE_NOT_FOUND;
  }

  // end runs one past the last character, so the whole text is tried last. Each prefix that ends
  // just before a blank is tried once, even where blanks repeat. For "a b c" the tries are "a", "a
  // b" and "a b c".
  for (std::size_t end = 0; end <= text.size(); ++end) {
    if (end < text.size() && !IsBlank(text[end])) continue;
    if (end > 0 && !IsBlank(text[end - 1])) {
      if (auto found = FindName(text.substr(0, end))) return *found;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace pv::platform
