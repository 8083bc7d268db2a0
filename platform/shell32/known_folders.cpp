/*
 * Maps each supported CSIDL to a base, either the user's profile folder or drive C:, plus a
 * suffix, and builds the path from the profile's user name. With user "User", CSIDL_APPDATA gives
 * C:\Users\User\AppData\Roaming, CSIDL_PROFILE with its empty suffix gives C:\Users\User, and
 * CSIDL_SYSTEM gives C:\Windows\System32. AllKnownFolderPaths walks the same table to list every
 * such path.
 */
#include "platform/shell32/known_folders.h"

#include "platform/include/shell32.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

enum class Base { kUser, kDrive };

struct KnownFolder {
  int csidl;
  Base base;
  const char16_t* path;  // below the user's profile folder or drive C:
};

constexpr KnownFolder kKnownFolders[] = {
    {CSIDL_PROFILE, Base::kUser, u""},
    {CSIDL_PERSONAL, Base::kUser, u"\\Documents"},
    {CSIDL_MYMUSIC, Base::kUser, u"\\Music"},
    {CSIDL_MYVIDEO, Base::kUser, u"\\Videos"},
    {CSIDL_MYPICTURES, Base::kUser, u"\\Pictures"},
    {CSIDL_DESKTOPDIRECTORY, Base::kUser, u"\\Desktop"},
    {CSIDL_APPDATA, Base::kUser, u"\\AppData\\Roaming"},
    {CSIDL_COMMON_APPDATA, Base::kDrive, u"\\ProgramData"},
    {CSIDL_COMMON_PROGRAMS, Base::kDrive, u"\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, Base::kDrive, u"\\Users\\Public\\Desktop"},
    {CSIDL_SYSTEM, Base::kDrive, u"\\Windows\\System32"},
    {CSIDL_PROGRAM_FILES, Base::kDrive, u"\\Program Files"},
};

}  // namespace

std::optional<std::u16string> KnownFolderPath(int csidl, const MachineProfile& profile, bool wow64_process) {
  // Keeps the low byte only, so flags such as CSIDL_FLAG_CREATE do not stop the lookup.
  csidl &= 0xFF;
  for (const auto& folder : kKnownFolders) {
    if (folder.csidl != csidl) continue;
    std::u16string path = folder.base == Base::kUser ? u"C:\\Users\\" + ToUtf16(profile.user_name) : u"C:";
    path += folder.path;
    // A 32-bit program on a 64-bit Windows gets the folder of 32-bit programs.
    if (csidl == CSIDL_PROGRAM_FILES && wow64_process) path += u" (x86)";
    return path;
  }
  return std::nullopt;
}

std::vector<std::u16string> AllKnownFolderPaths(const MachineProfile& profile) {
  std::vector<std::u16string> paths;
  for (const auto& folder : kKnownFolders) {
    // Every CSIDL in the table resolves, so the optional always has a value here.
    paths.push_back(*KnownFolderPath(folder.csidl, profile, false));
    // On a 64-bit OS, Program Files is listed in both forms, which gives 13 paths; otherwise there
    // are 12.
    if (folder.csidl == CSIDL_PROGRAM_FILES && profile.os_64bit) {
      paths.push_back(*KnownFolderPath(folder.csidl, profile, true));
    }
  }
  return paths;
}

}  // namespace pv::platform
