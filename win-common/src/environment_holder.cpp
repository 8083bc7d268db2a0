#include "win-common/src/environment_holder.h"

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/userenv.h"
#include "win-common/src/throw_win_error.h"

namespace WinCommon {

TokenHolder::TokenHolder() {
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token_)) token_ = nullptr;
}

TokenHolder::~TokenHolder() {
  if (token_ != nullptr) CloseHandle(token_);
}

EnvironmentHolder::EnvironmentHolder(HANDLE token) {
  if (!CreateEnvironmentBlock(&block_, token, FALSE)) WINCOMMON_THROW_WIN_ERROR(GetLastError());
}

EnvironmentHolder::~EnvironmentHolder() {
  // A destructor may not raise, and the library logs nothing: a block the system will
  // not take back is left to the process's end.
  DestroyEnvironmentBlock(block_);
}

}  // namespace WinCommon
