/*
 * Translates between Windows paths of the emulated machine and Linux paths. ToLinuxPath makes the
 * path absolute from the current directory, picks the drive's base folder, folds . and .., then
 * matches each component against what exists on disk. ToWindowsPath works lexically, putting a
 * path on C: when it lies under the c folder and on Z: otherwise. A C: path needs a machine root,
 * so ToLinuxPath throws MachineRootError for one when none is usable.
 */
#include "platform/machine/paths.h"

#include <system_error>
#include <vector>

#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The base folder of a drive letter, or nullopt for a drive the machine does not have.
std::optional<std::filesystem::path> DriveBase(char16_t letter) {
  switch (UpcaseUnit(letter)) {
    case u'C':
      return DriveC();
    case u'Z':
      return std::filesystem::path("/");
    default:
      return std::nullopt;
  }
}

std::vector<std::u16string> SplitComponents(std::u16string_view text) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (const char16_t c : text) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// The existing entry of `folder` whose name matches `name` case-insensitively; the exact
// name wins over other spellings.
std::optional<std::string> MatchEntry(const std::filesystem::path& folder, const std::u16string& name) {
  const std::string exact = ToUtf8(name);
  std::error_code error;
  // symlink_status makes a link count by its own existence, dangling or not; trying the exact
  // spelling first spares the directory scan.
  if (std::filesystem::exists(std::filesystem::symlink_status(folder / exact, error))) return exact;
  // With several spellings differing only in case, the first one the iterator yields wins; an
  // unreadable folder ends the scan with no match.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (EqualsIgnoreCase(ToUtf16(candidate), name)) return candidate;
  }
  return std::nullopt;
}

// Windows path of the current directory, used for relative paths.
std::u16string CurrentDirectory() { return ToWindowsPath(std::filesystem::current_path()); }

}  // namespace

std::optional<std::filesystem::path> ToLinuxPath(std::u16string_view windows_path) {
  std::u16string_view rest = windows_path;
  // Both prefixes are four units long; a path that is only a prefix becomes empty and maps to
  // nothing.
  if (rest.starts_with(u"\\\\?\\") || rest.starts_with(u"\\??\\")) rest.remove_prefix(4);
  if (rest.empty()) return std::nullopt;

  std::u16string absolute;
  if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == u':') {
    absolute = rest;
  } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    return std::nullopt;  // UNC shares do not exist on this machine
  } else if (IsSeparator(rest[0])) {
    // A rooted path takes the drive of the current directory: with current C:\Windows,
    // \ProgramData becomes C:\ProgramData.
    absolute = CurrentDirectory().substr(0, 2) + std::u16string(rest);
  } else {
    absolute = CurrentDirectory() + u"\\" + std::u16string(rest);
  }

  auto base = DriveBase(absolute[0]);
  if (!base) return std::nullopt;

  std::vector<std::u16string> components;
  // Skips the drive letter and colon; repeated and trailing separators give no empty components,
  // and .. at the drive root is dropped, so C:\..\Windows is C:\Windows.
  for (auto& part : SplitComponents(std::u16string_view(absolute).substr(2))) {
    if (part == u".") continue;
    if (part == u"..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(std::move(part));
  }

  std::filesystem::path result = *base;
  bool matching = true;  // once a component is missing, nothing below it exists either
  for (const auto& component : components) {
    std::optional<std::string> entry = matching ? MatchEntry(result, component) : std::nullopt;
    if (!entry) {
      matching = false;
      entry = ToUtf8(component);
    }
    result /= *entry;
  }
  return result;
}

std::u16string ToWindowsPath(const std::filesystem::path& linux_path) {
  const auto path = std::filesystem::absolute(linux_path).lexically_normal();
  std::u16string drive = u"Z:";
  std::filesystem::path relative = path.relative_path();
  std::error_code error;
  std::optional<std::filesystem::path> drive_c;
  try {
    drive_c = DriveC().lexically_normal();
  } catch (const MachineRootError&) {
    // Without a machine root everything is on drive Z:.
  }
  if (drive_c) {
    const auto inside = path.lexically_relative(*drive_c);
    // An empty result or one starting with .. lies outside drive C; . is drive C itself.
    if (!inside.empty() && *inside.begin() != "..") {
      drive = u"C:";
      relative = inside == "." ? std::filesystem::path() : inside;
    }
  }
  std::u16string result = drive;
  for (const auto& part : relative) {
    if (part.empty()) continue;
    result += u'\\';
    result += ToUtf16(part.string());
  }
  // Only the drive is left, as for / or the c folder itself, so the root backslash is added: Z:\.
  if (result.size() == 2) result += u'\\';
  return result;
}

}  // namespace pv::platform
