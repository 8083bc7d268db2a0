#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pv::testing {

// Runs a Python fake server on 127.0.0.1 for the lifetime of the object.
//
// The script (a path, relative ones taken from tests/fakes/) is started with
// "--port 0"; it binds an ephemeral port and prints "listening on 127.0.0.1:<port>"
// as its first line on standard output (tests/fakes/loopback.py does this), then logs
// to standard error only. Construction waits for that line and throws
// std::runtime_error if the server exits or stays silent. Destruction stops it:
// SIGTERM, then SIGKILL if it has not gone. The server also dies with the test process.
class FakeServer {
 public:
  explicit FakeServer(const std::filesystem::path& script, const std::vector<std::string>& args = {});
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;
  pid_t Pid() const { return pid_; }

  // Stops the server now; safe to call more than once.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace pv::testing
