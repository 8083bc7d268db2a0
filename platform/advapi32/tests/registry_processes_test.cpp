// Several processes on one registry, and a writer killed inside its transaction.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/advapi32/registry_store.h"
#include "platform/advapi32/tests/registry_fixture.h"
#include "platform/machine/text.h"

// Passed to posix_spawn so the child inherits this process's environment variables.
extern char** environ;

namespace pv::platform {
namespace {

// Starts the test process with `args`; its stdout goes to `out_fd` when given.
pid_t Spawn(const std::vector<std::string>& args, int* out_fd = nullptr) {
  // posix_spawn needs the program path as argv[0] and a trailing nullptr. The const_casts only
  // satisfy its char* signature.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(PV_REGISTRY_TEST_PROCESS));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe_fds[2] = {-1, -1};
  // The child's stdout becomes the pipe's write end, and the child closes the read end. The parent
  // closes its own write end after the spawn so that reads reach EOF once the child is gone.
  if (out_fd) {
    EXPECT_EQ(pipe(pipe_fds), 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  }
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, PV_REGISTRY_TEST_PROCESS, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (out_fd) {
    close(pipe_fds[1]);
    *out_fd = pipe_fds[0];
  }
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  // Returns -1 for a child ended by a signal, so that never passes as exit code 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts by enumerating indices until the first non-zero status. length is reset to 260 before
// every call because RegEnumValueW overwrites it. A missing key counts as 0.
DWORD CountValues(const char16_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != 0) return 0;
  DWORD count = 0;
  char16_t name[260];
  DWORD length = 260;
  while (RegEnumValueW(key, count, name, &(length = 260), nullptr, nullptr, nullptr, nullptr) == 0) ++count;
  RegCloseKey(key);
  return count;
}

using RegistryProcessesTest = RegistryTest;

// Two children and this process each write 150 distinct names into one key at once. Exactly 450
// values must survive.
TEST_F(RegistryProcessesTest, ProcessesWriteTheSameKeyAtOnce) {
  constexpr int kEach = 150;
  const pid_t first = Spawn({"write", "a", std::to_string(kEach)});
  const pid_t second = Spawn({"write", "b", std::to_string(kEach)});
  // This process writes and reads meanwhile too.
  for (int i = 0; i < kEach; ++i) {
    ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Shared", ToUtf16("c-" + std::to_string(i)), u"x"), 0);
  }
  EXPECT_EQ(ExitCode(first), 0);
  EXPECT_EQ(ExitCode(second), 0);
  EXPECT_EQ(CountValues(u"Software\\Shared"), 3u * kEach);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &key), 0);
  DWORD value = 0, size = 4;
  // The name "B-149" finds the child's "b-149", so value names match without regard to case. The
  // value 149 is the last index that child wrote.
  EXPECT_EQ(RegQueryValueExW(key, u"B-149", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), 0);
  EXPECT_EQ(value, 149u);
  RegCloseKey(key);
}

TEST_F(RegistryProcessesTest, AWriterKilledInsideItsTransactionLeavesNoTrace) {
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Before", u"v", u"kept"), 0);
  int out = -1;
  // The child adds Software\Torn with 2000 values inside an uncommitted write transaction, then
  // pauses.
  const pid_t holder = Spawn({"hold"}, &out);
  char ready[6] = {};
  // Blocks until the child has printed "ready", that is, until it is inside its transaction. The
  // zeroed sixth byte terminates the string for STREQ.
  ASSERT_EQ(read(out, ready, 5), 5);
  ASSERT_STREQ(ready, "ready");
  // Readers go on while the writer holds its transaction, and see none of it.
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Before", u"v"), u"kept");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Torn"));

  // SIGKILL leaves the child no chance to commit or roll back the transaction itself.
  ASSERT_EQ(kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFSIGNALED(status));
  close(out);

  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Torn"));
  EXPECT_EQ(CountValues(u"Software\\Torn"), 0u);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Before", u"v"), u"kept");
  // The write lock died with the writer.
  EXPECT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Torn", u"v", u"new"), 0);
  EXPECT_EQ(CountValues(u"Software\\Torn"), 1u);

  // Opens the registry's SQLite file read-only and runs integrity_check. A first row of "ok" means
  // the killed transaction left no damage.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(registry::RegistryFile(MachineRoot()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

}  // namespace
}  // namespace pv::platform
