#include "platform/include/kernel32.h"
#include "platform/kernel32/file_paths.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"

// The folders of the machine that do not depend on the shell: the Windows folder and the
// user's temporary folder, both named by the machine profile.

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  return pv::platform::GuardFileCall<UINT>(0, [&] {
    pv::platform::LoadProfile();  // a machine without a provisioned root has no Windows folder
    return pv::platform::CopyToBuffer(u"C:\\Windows", buffer, size);
  });
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  return pv::platform::GuardFileCall<DWORD>(0, [&] {
    const auto profile = pv::platform::LoadProfile();
    const auto folder = u"C:\\Users\\" + pv::platform::ToUtf16(profile.user_name) + u"\\AppData\\Local\\Temp\\";
    return pv::platform::CopyToBuffer(folder, buffer, size);
  });
}
