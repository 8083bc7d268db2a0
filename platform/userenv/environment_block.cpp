/*
 * Builds and frees Windows-style environment blocks for a token's user, taking the values from the
 * machine profile. UserVariables derives the variables from the profile, the user name and the
 * caller's bitness, then sorts them by name without regard to case. CreateEnvironmentBlock checks
 * its arguments and loads the profile. It joins the variables into one UTF-16 buffer of
 * NUL-terminated "NAME=value" strings closed by an extra NUL, and records the buffer in a
 * process-wide map under its mutex before the call returns. DestroyEnvironmentBlock frees only an
 * address found in that map, so each block is released once, through it.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/userenv.h"
#include "platform/kernel32/current_process.h"
#include "platform/kernel32/token.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

using Variables = std::vector<std::pair<std::u16string, std::u16string>>;

// The variables a new logon of the user gets, as Windows paths of the machine. The
// program-files values depend on the caller's bitness, as WOW64 shows them.
Variables UserVariables(const MachineProfile& profile, const std::string& user_name, bool caller_64bit) {
  const std::u16string user = ToUtf16(user_name);
  const std::u16string computer = ToUtf16(profile.computer_name);
  const std::u16string home = u"C:\\Users\\" + user;
  // WOW64 applies only to a 32-bit caller on a 64-bit system, which then sees ProgramFiles as the
  // (x86) folder; a 64-bit caller, or any caller on a 32-bit system, gets C:\Program Files.
  const bool wow64 = profile.os_64bit && !caller_64bit;
  Variables variables = {
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
      {u"APPDATA", home + u"\\AppData\\Roaming"},
      {u"COMPUTERNAME", computer},
      {u"ComSpec", u"C:\\Windows\\system32\\cmd.exe"},
      {u"HOMEDRIVE", u"C:"},
      {u"HOMEPATH", u"\\Users\\" + user},
      {u"LOCALAPPDATA", home + u"\\AppData\\Local"},
      {u"OS", u"Windows_NT"},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"ProgramFiles", wow64 ? u"C:\\Program Files (x86)" : u"C:\\Program Files"},
      {u"PUBLIC", u"C:\\Users\\Public"},
      {u"SystemDrive", u"C:"},
      {u"SystemRoot", u"C:\\Windows"},
      {u"TEMP", home + u"\\AppData\\Local\\Temp"},
      {u"TMP", home + u"\\AppData\\Local\\Temp"},
      {u"USERDOMAIN", computer},
      {u"USERNAME", user},
      {u"USERPROFILE", home},
      {u"windir", u"C:\\Windows"},
  };
  // The (x86) folder and ProgramW6432 exist only on a 64-bit system, so a 32-bit profile has a
  // single program-files variable.
  if (profile.os_64bit) {
    variables.emplace_back(u"ProgramFiles(x86)", u"C:\\Program Files (x86)");
    variables.emplace_back(u"ProgramW6432", u"C:\\Program Files");
  }
  // Windows keeps a block sorted by name, without regard to case.
  std::sort(variables.begin(), variables.end(),
            [](const auto& a, const auto& b) { return Upcase(a.first) < Upcase(b.first); });
  return variables;
}

// The blocks handed out and not yet destroyed, so that a stray pointer is refused.
struct Blocks {
  std::mutex mutex;
  // Owns each block; the key is the same address that was handed to the caller, so a lookup needs
  // nothing else.
  std::map<void*, std::unique_ptr<char16_t[]>> live;
};

Blocks& GetBlocks() {
  static Blocks blocks;
  return blocks;
}

// Sets the thread's last error and returns FALSE, the shape each failure of the two exported calls
// takes.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace pv::platform

BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit) {
  using namespace pv::platform;
  // The checks run in this order: null output, inherit, unknown handle, missing TOKEN_QUERY. A
  // call with several faults reports the first of them.
  if (environment == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (inherit) return Fail(ERROR_NOT_SUPPORTED);
  const auto user = LookupHandleAs<TokenObject>(token);
  if (!user) return Fail(ERROR_INVALID_HANDLE);
  if (!user->Grants(TOKEN_QUERY)) return Fail(ERROR_ACCESS_DENIED);
  MachineProfile profile;
  try {
    profile = LoadProfile();
  } catch (const std::exception&) {
    // A missing or unreadable profile fails the call with ERROR_PATH_NOT_FOUND rather than letting
    // the exception leave the C interface.
    return Fail(ERROR_PATH_NOT_FOUND);
  }

  std::u16string text;
  for (const auto& [name, value] : UserVariables(profile, user->UserName(), CurrentProcessIs64Bit())) {
    text += name + u"=" + value;
    text += u'\0';
  }
  // The extra NUL ends the block: two variables A=1 and B=2 give A=1\0B=2\0\0, 9 characters, all
  // of which are copied below.
  text += u'\0';
  auto block = std::make_unique<char16_t[]>(text.size());
  std::copy(text.begin(), text.end(), block.get());
  auto& blocks = GetBlocks();
  std::lock_guard lock(blocks.mutex);
  *environment = block.get();
  blocks.live.emplace(block.get(), std::move(block));
  return TRUE;
}

BOOL DestroyEnvironmentBlock(LPVOID environment) {
  using namespace pv::platform;
  auto& blocks = GetBlocks();
  std::lock_guard lock(blocks.mutex);
  // erase returns 0 for an address that was never handed out or was already destroyed, so
  // destroying the same block twice fails with ERROR_INVALID_PARAMETER.
  if (blocks.live.erase(environment) == 0) return Fail(ERROR_INVALID_PARAMETER);
  return TRUE;
}
