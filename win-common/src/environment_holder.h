#pragma once

// Scoped ownership of a user's environment block and of the current process's token.

#include "platform/include/win_types.h"

namespace WinCommon {

// The current process's token, opened with full access; null when it could not be opened
// (nothing is raised then).
class TokenHolder {
 public:
  TokenHolder();
  ~TokenHolder();
  TokenHolder(const TokenHolder&) = delete;
  TokenHolder& operator=(const TokenHolder&) = delete;

  HANDLE Get() const { return token_; }

 private:
  HANDLE token_ = nullptr;
};

// The environment block of the user `token` belongs to, built from that user's profile
// alone (the process's own environment is not inherited). Raises WinCommon::WinException
// when the system cannot build it.
class EnvironmentHolder {
 public:
  explicit EnvironmentHolder(HANDLE token);
  ~EnvironmentHolder();
  EnvironmentHolder(const EnvironmentHolder&) = delete;
  EnvironmentHolder& operator=(const EnvironmentHolder&) = delete;

  // "NAME=value" strings, each NUL-terminated, ended by an empty string.
  LPVOID Get() const { return block_; }

 private:
  LPVOID block_ = nullptr;
};

}  // namespace WinCommon
