/*
 * Starts the echo fake, sends it a raw HTTP/1.0 request over a loopback socket, and checks that
 * the body repeats the path. It then checks that Stop leaves no process and no listener and that a
 * second Stop is harmless. It also checks that a server which exits before announcing its port
 * makes construction throw.
 */
#include "tests/support/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/source_tree.h"

namespace pv::testing {
namespace {

// Connects to 127.0.0.1:port; returns -1 when nothing listens there.
int Connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string Get(std::uint16_t port, const std::string& path) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  ::send(fd, request.data(), request.size(), 0);
  std::string response;
  char buffer[4096];
  // Reads until the peer closes the connection or recv fails.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, n);
  ::close(fd);
  return response;
}

const auto kEchoFake = SourceDir() / "tests" / "support" / "tests" / "echo_fake.py";

TEST(FakeServer, ServesOnAnEphemeralLoopbackPortAndStopsForGood) {
  FakeServer server(kEchoFake);
  ASSERT_NE(server.Port(), 0);
  EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.Port()));

  const std::string response = Get(server.Port(), "/x86/module/main");
  EXPECT_EQ(response.substr(0, 12), "HTTP/1.0 200");
  EXPECT_NE(response.find("\r\n\r\n/x86/module/main"), std::string::npos) << response;

  const pid_t pid = server.Pid();
  server.Stop();
  // Signal 0 only probes for the process. ESRCH means it no longer exists, since Stop has also
  // reaped it.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(Connect(server.Port()), -1);
  server.Stop();  // a second stop is harmless
}

TEST(FakeServer, ReportsAServerThatDiesBeforeListening) {
  // A missing script and a rejected option both end the child before it prints, so the constructor
  // sees end of file.
  EXPECT_THROW(FakeServer(SourceDir() / "tests" / "fakes" / "no-such-fake.py"), std::runtime_error);
  EXPECT_THROW(FakeServer(kEchoFake, {"--no-such-option"}), std::runtime_error);
}

}  // namespace
}  // namespace pv::testing
