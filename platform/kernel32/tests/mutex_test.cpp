/*
 * Tests the emulated kernel32 mutexes: per-thread recursive ownership of unnamed mutexes,
 * abandonment when an owning thread ends, and a pause gate that blocks a waiting thread. Named
 * mutexes are checked across handles in this process and across processes, using the child program
 * that ProcessTest installs and starts. Named mutexes need a machine root and are mapped to file
 * names by MutexFileName, and both of those are tested too. Each check reads GetLastError straight
 * after the call it is about, before any other call can overwrite it.
 */
#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/kernel32/named_mutex.h"
#include "platform/kernel32/tests/process_test_support.h"
#include "platform/machine/clock.h"

namespace pv::testing {
namespace {

// The name all named-mutex tests and the child processes share; the lowercase copy below differs
// only in case.
constexpr char16_t kInstanceMutex[] = u"PDF_Parvantel_9_Installer Installer Mutex";
// Every Start command line quotes this path because it contains spaces.
constexpr char16_t kChild[] = u"C:\\Program Files\\PV Test\\child.exe";

// Runs `body` on a thread of its own and waits for it.
template <typename F>
void OnOtherThread(F body) {
  // Joining makes the thread's expectations finish before the caller's next step, and keeps the
  // locals captured by reference alive while it runs.
  std::thread(body).join();
}

TEST(UnnamedMutex, OwnershipIsPerThreadAndRecursive) {
  // Created owned and unnamed, so there is no name to collide with and the last error is
  // ERROR_SUCCESS.
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Ownership is recursive: the owner's count goes from 1 to 2.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // the owner takes it again
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(ReleaseMutex(mutex), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  });
  // The count drops from 2 to 1, and the other thread still cannot take the mutex.
  EXPECT_EQ(ReleaseMutex(mutex), TRUE);
  OnOtherThread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT); });  // still held once
  EXPECT_EQ(ReleaseMutex(mutex), TRUE);
  // The count is now 0, so a further release by the former owner fails just as one by a stranger
  // did.
  EXPECT_EQ(ReleaseMutex(mutex), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

  // The mutex is free, so another thread can take it; it releases before ending so the mutex is
  // not left abandoned.
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(ReleaseMutex(mutex), TRUE);
  });
  EXPECT_EQ(CloseHandle(mutex), TRUE);
  // The handle was closed, so it is no longer valid at all.
  EXPECT_EQ(ReleaseMutex(mutex), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The other thread takes the mutex twice and ends without releasing it.
TEST(UnnamedMutex, AThreadThatEndsHoldingItAbandonsIt) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  });
  // The waiter gets ownership with a count of 1, and the dead thread's count of 2 is not carried
  // over. After the wait below the count is 2, so exactly two releases succeed and the third
  // fails.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);  // and now this thread owns it
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(ReleaseMutex(mutex), TRUE);
  EXPECT_EQ(ReleaseMutex(mutex), TRUE);
  EXPECT_EQ(ReleaseMutex(mutex), FALSE);
  CloseHandle(mutex);
}

TEST(UnnamedMutex, PauseGateBlocksAWaiterUntilReleased) {
  // The pause gate of an install: the pausing thread owns it, the handler's thread
  // blocks on it and keeps it once it got it.
  const HANDLE gate = CreateMutexW(nullptr, TRUE, nullptr);
  // Atomic because the handler thread writes it while the main thread reads it.
  std::atomic<bool> passed{false};
  std::thread handler([&] {
    EXPECT_EQ(WaitForSingleObject(gate, INFINITE), WAIT_OBJECT_0);
    passed = true;
    EXPECT_EQ(WaitForSingleObject(gate, INFINITE), WAIT_OBJECT_0);  // its next message
    ReleaseMutex(gate);
    ReleaseMutex(gate);
  });
  // Gives the handler time to reach its wait; if that wait did not block, `passed` would already
  // be true.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(passed);
  // Releasing the only hold hands the mutex to the blocked handler, which then takes it a second
  // time and releases it twice before ending.
  EXPECT_EQ(ReleaseMutex(gate), TRUE);
  handler.join();
  EXPECT_TRUE(passed);
  // The main thread gave up its single hold above, so it owns nothing now.
  EXPECT_EQ(ReleaseMutex(gate), FALSE);
  CloseHandle(gate);
}

// ProcessTest supplies InstallChild, Start, Finish and ChildReport for the cross-process tests.
class NamedMutexTest : public ProcessTest {};

TEST_F(NamedMutexTest, TheNameExistsWhileAHandleIsOpen) {
  const HANDLE first = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The same name again: a new handle to the existing mutex, reported through
  // ERROR_ALREADY_EXISTS.
  const HANDLE second = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Two handle values refer to one object.
  EXPECT_NE(second, first);
  // Names are case-sensitive.
  const HANDLE other = CreateMutexW(nullptr, FALSE, u"pdf_parvantel_9_installer installer mutex");
  // No collision, because the names differ in case.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(other);

  // The same mutex: this thread owns it once (the second request was ignored).
  OnOtherThread([&] { EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT); });
  // Both handles act on one count of 1, so the release through `second` succeeds and the one
  // through `first` finds nothing left to release.
  EXPECT_EQ(ReleaseMutex(second), TRUE);
  EXPECT_EQ(ReleaseMutex(first), FALSE);

  CloseHandle(first);
  EXPECT_NE(CreateMutexW(nullptr, FALSE, kInstanceMutex), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // `second` still holds it
  CloseHandle(second);
}

// The probe-mutex child exits with 183, which is ERROR_ALREADY_EXISTS, when the name exists, and
// with 0 otherwise; Finish yields that exit code.
TEST_F(NamedMutexTest, TwoProcessesShareTheName) {
  InstallChild(kChild);
  const std::u16string probe = u"\"C:\\Program Files\\PV Test\\child.exe\" probe-mutex \"" +
                               std::u16string(kInstanceMutex) + u"\"";
  EXPECT_EQ(Finish(Start(probe)), 0u);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(Finish(Start(probe)), ERROR_ALREADY_EXISTS);
  // Closing this process's only handle removes the name, so the next probe sees nothing.
  CloseHandle(mutex);
  EXPECT_EQ(Finish(Start(probe)), 0u);

  // Ownership holds across processes: a wait elsewhere times out until the owner releases.
  const std::u16string wait = u"\"C:\\Program Files\\PV Test\\child.exe\" wait-mutex \"" +
                              std::u16string(kInstanceMutex) + u"\"";
  mutex = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  // The child opens the mutex without owning it and exits with the result of a 0 ms wait; that
  // times out because this thread owns the mutex.
  EXPECT_EQ(Finish(Start(wait)), WAIT_TIMEOUT);
  EXPECT_EQ(ReleaseMutex(mutex), TRUE);
  EXPECT_EQ(Finish(Start(wait)), WAIT_OBJECT_0);
  CloseHandle(mutex);
}

TEST_F(NamedMutexTest, AKilledHolderFreesTheName) {
  InstallChild(kChild);
  const auto holder = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" hold-mutex \"" +
                            std::u16string(kInstanceMutex) + u"\"");
  // The child must have created the mutex before the probe below; otherwise the probe could create
  // the mutex itself and own it.
  ASSERT_EQ(ChildReport(holder.dwProcessId), "created");
  // The name exists, so the request for initial ownership is ignored and the wait below times out.
  const HANDLE probe = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(probe, 0), WAIT_TIMEOUT);  // the holder owns it

  EXPECT_EQ(TerminateProcess(holder.hProcess, 1), TRUE);
  // Waits until the holder is really dead before looking at the mutex.
  EXPECT_EQ(WaitForSingleObject(holder.hProcess, INFINITE), WAIT_OBJECT_0);
  // Our handle kept the name alive; the dead owner left the mutex abandoned.
  EXPECT_EQ(WaitForSingleObject(probe, 0), WAIT_ABANDONED);
  // The abandoned wait made this thread the owner, so the release succeeds.
  EXPECT_EQ(ReleaseMutex(probe), TRUE);
  CloseHandle(probe);

  // With no holder left, the name is free.
  const auto second = Start(u"\"C:\\Program Files\\PV Test\\child.exe\" hold-mutex \"" +
                            std::u16string(kInstanceMutex) + u"\"");
  // "created" shows the name had disappeared after the last handle closed.
  ASSERT_EQ(ChildReport(second.dwProcessId), "created");
  TerminateProcess(second.hProcess, 1);
  WaitForSingleObject(second.hProcess, INFINITE);
  // The killed second holder left no handle open, so this creates a new mutex, which is neither
  // already existing nor abandoned.
  const HANDLE fresh = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);  // a new mutex, not an abandoned one
  CloseHandle(fresh);
}

// Names map to file names: plain text stays unchanged and a backslash becomes %5C. "a/b" and
// "a%2Fb" must not collide. Names of 300 characters that differ only in their last character must
// give distinct results of at most 200 characters, so cutting the name short is not enough.
TEST(NamedMutexFileName, KeepsNamesApartAndBounded) {
  using platform::MutexFileName;
  EXPECT_EQ(MutexFileName(kInstanceMutex), "PDF_Parvantel_9_Installer Installer Mutex");
  EXPECT_NE(MutexFileName(u"a/b"), MutexFileName(u"a%2Fb"));
  EXPECT_EQ(MutexFileName(u"Global\\x"), "Global%5Cx");
  const std::u16string long_a(300, u'a');
  std::u16string long_b = long_a;
  long_b.back() = u'b';
  EXPECT_LE(MutexFileName(long_a).size(), 200u);
  EXPECT_NE(MutexFileName(long_a), MutexFileName(long_b));
}

TEST(NamedMutexWithoutMachine, FailsWithoutCrashing) {
  const char* old = std::getenv("PV_MACHINE_ROOT");
  // A copy is kept because unsetenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::unsetenv("PV_MACHINE_ROOT");
  // A named mutex needs the machine root, so without the variable creation fails with
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(CreateMutexW(nullptr, TRUE, kInstanceMutex), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // An unnamed mutex needs no file and still works.
  const HANDLE unnamed = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_NE(unnamed, nullptr);
  CloseHandle(unnamed);
  // Restores the variable only if it was set before.
  if (old) ::setenv("PV_MACHINE_ROOT", saved.c_str(), 1);
}

}  // namespace
}  // namespace pv::testing
