/*
 * Runs a function in a forked child and collects its string result through a close-on-exec pipe,
 * under one deadline. The child hides standard error, turns off core dumps, writes the whole
 * answer and exits 0, or exits 1 on an exception or a failed write; the parent reads to end of
 * file, kills the child on timeout, and keeps the answer only after an exit with status 0.
 */
#include "platform/msi/isolated_call.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pv::platform {
namespace {

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t written = write(fd, data.data() + done, data.size() - done);
    // An interrupted write is retried; a failed or zero-byte write returns false and the child
    // exits 1.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

[[noreturn]] void RunChild(int answer_fd, const std::function<std::string()>& work) {
  // A crash here is an expected outcome, not something to dump or to print.
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  prctl(PR_SET_DUMPABLE, 0);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
  try {
    const std::string answer = work();
    _exit(WriteAll(answer_fd, answer) ? 0 : 1);
  } catch (...) {
    _exit(1);
  }
}

int WaitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::optional<std::string> RunInChildProcess(const std::function<std::string()>& work,
                                             std::chrono::milliseconds limit) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(fds[0]);
    RunChild(fds[1], work);
  }
  close(fds[1]);

  std::string answer;
  bool timed_out = false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[65536];
  for (;;) {
    // Time left is recomputed on each pass, so a limit of 30000 ms covers all chunks together, not
    // each read.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd poll_fd = {fds[0], POLLIN, 0};
    const int ready = poll(&poll_fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {  // out of time, or the pipe cannot be watched: stop the child either way
      timed_out = true;
      break;
    }
    const ssize_t got = read(fds[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of the answer (or the child is gone)
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  if (timed_out) kill(child, SIGKILL);
  const int status = WaitForChild(child);
  // A partial answer is thrown away: a child that wrote some bytes and then died or exited 1 gives
  // nullopt.
  if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return answer;
}

}  // namespace pv::platform
