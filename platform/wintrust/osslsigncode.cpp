/*
 * Starts osslsigncode through a PATH lookup with the caller's arguments and its standard streams
 * sent to /dev/null, then waits for it to end. The exit code is the whole result, and -1 stands
 * for a failed start, a failed wait or a child killed by a signal.
 */
#include "platform/wintrust/osslsigncode.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace pv::platform {

int RunOsslsigncode(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = "osslsigncode";
  argv.push_back(program.data());
  // posix_spawnp takes non-const char pointers, so the arguments are copied into strings this
  // function owns and argv points into them; `program` and `copies` must outlive the spawn call.
  std::vector<std::string> copies = arguments;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;

  int status = 0;
  // A wait broken off by a signal is retried; any other wait failure gives -1 with no status read.
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pv::platform
