/*
 * Starts a Python fake as a child process whose standard output is a pipe, learns its port from
 * the first line it prints, and stops it with SIGTERM, then SIGKILL. Arguments and environment are
 * built before fork(), and the child only redirects and execs. The parent waits for the
 * announcement against a deadline. Any failure after the fork stops the child before rethrowing. A
 * pid_ of -1 marks that no child is running, which makes Stop idempotent.
 */
#include "tests/support/fake_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "tests/support/source_tree.h"

namespace pv::testing {
namespace {

// The start limit bounds the whole wait for the first line, not each read.
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(5);

// Reads the first line the server prints, giving up when it exits or the time is up.
std::string ReadFirstLine(int fd, const std::string& what) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (true) {
    // Recomputed on each pass, so retries after EINTR do not extend the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      throw std::runtime_error(what + ": no port announced within " + std::to_string(kStartTimeout.count()) + " s");
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // End of file means every write end is closed, as when the script exits or when execve fails
    // and the child calls _exit(127).
    if (n <= 0) {
      throw std::runtime_error(what + ": exited before announcing its port (output so far: \"" + line + "\")");
    }
    if (c == '\n') return line;
    line += c;
  }
}

bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    // ECHILD means the child has already been reaped, which counts as gone.
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

FakeServer::FakeServer(const std::filesystem::path& script, const std::vector<std::string>& args) {
  const auto fakes = SourceDir() / "tests" / "fakes";
  const auto path = script.is_absolute() ? script : fakes / script;
  const std::string what = "fake server " + path.string();

  // -u makes Python's output unbuffered, so the announcement reaches the pipe as soon as it is
  // printed.
  std::vector<std::string> argv_text{PV_PYTHON3, "-u", path.string(), "--port", "0"};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The fakes share helpers in tests/fakes/. The environment is built before fork():
  // the child may only make async-signal-safe calls.
  std::vector<std::string> env_text{"PYTHONPATH=" + fakes.string()};
  for (char** e = environ; *e != nullptr; ++e) {
    // Any inherited PYTHONPATH is dropped, not extended; 11 is the length of the prefix.
    if (std::string_view(*e).substr(0, 11) != "PYTHONPATH=") env_text.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), what);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::system_error(errno, std::generic_category(), what);
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl ran, no death signal would ever come, so the child quits
    // here instead.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(out[1], STDOUT_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // Set before reading, so the Stop in the handler below can reach the child.
  pid_ = pid;

  try {
    const std::string line = ReadFirstLine(out[0], what);
    // Searched rather than matched whole, so text around the announcement is allowed.
    static const std::regex announce(R"(listening on 127\.0\.0\.1:(\d+))");
    std::smatch m;
    if (!std::regex_search(line, m, announce)) {
      throw std::runtime_error(what + ": unexpected first line \"" + line + "\"");
    }
    port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
  } catch (...) {
    ::close(out[0]);
    Stop();
    throw;
  }
  ::close(out[0]);
}

FakeServer::~FakeServer() { Stop(); }

std::string FakeServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeServer::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!WaitForExit(pid_, kStopTimeout)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

}  // namespace pv::testing
