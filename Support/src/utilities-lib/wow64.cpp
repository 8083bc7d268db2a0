#include "Support/src/utilities-lib/wow64.h"

#include <atomic>

#include "platform/include/kernel32.h"

namespace {

// The answer is stored before `answered` is set, so a thread that sees `answered` sees
// the answer. Two first callers may both ask Windows; they get the same answer.
std::atomic<bool> answered{false};
std::atomic<bool> answer{false};

}  // namespace

bool IsWow64() {
  if (answered.load()) return answer.load();
  BOOL wow64 = FALSE;
  const bool result = IsWow64Process(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
  answer.store(result);
  answered.store(true);
  return result;
}
