/*
 * Opens a token for a process handle. The handle must grant query access, the machine profile
 * gives the user name, and elevation comes from the calling process's own check or, for any other
 * process, from the profile.
 */
#include "platform/kernel32/token.h"

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/kernel32/elevation.h"
#include "platform/kernel32/process_object.h"
#include "platform/machine/profile.h"

BOOL OpenProcessToken(HANDLE process, DWORD desired_access, PHANDLE token) {
  using namespace pv::platform;
  const auto fail = [](DWORD error) {
    SetLastError(error);
    return FALSE;
  };
  if (token == nullptr) return fail(ERROR_INVALID_PARAMETER);
  const auto object = ProcessFromHandle(process);
  if (!object) return fail(ERROR_INVALID_HANDLE);
  if (!object->Grants(PROCESS_QUERY_INFORMATION)) return fail(ERROR_ACCESS_DENIED);
  MachineProfile profile;
  try {
    profile = LoadProfile();
  } catch (const std::exception&) {
    return fail(ERROR_PATH_NOT_FOUND);
  }
  // Other processes' tokens follow the profile: their own elevation is known to them only.
  const DWORD pid = object->State()->Pid();
  const bool elevated = pid == GetCurrentProcessId() ? CurrentProcessElevated(profile) : profile.elevated;
  *token = AddHandle(std::make_shared<TokenObject>(pid, profile.user_name, elevated, desired_access));
  return TRUE;
}
