// The listening half of the tests' servers: a socket on 127.0.0.1 (a free port) and a
// thread that accepts on it, each connection served on a thread of its own. Stopping
// shuts every tracked connection down, so that serving threads blocked on one end, and
// waits for them all.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace korvex::test {

class ConnectionAcceptor {
 public:
  // Listens and begins accepting; `serve` runs on the connection's thread and owns the
  // descriptor (it untracks and closes it). Throws std::runtime_error naming `who` when
  // no socket can be had.
  ConnectionAcceptor(const char* who, std::function<void(int fd)> serve);
  ~ConnectionAcceptor();  // stops
  ConnectionAcceptor(const ConnectionAcceptor&) = delete;
  ConnectionAcceptor& operator=(const ConnectionAcceptor&) = delete;

  int port() const { return m_port; }
  // A descriptor that stopping shuts down (accepted ones are tracked already); false once
  // stopping began.
  bool track(int fd);
  void untrack(int fd);
  // Ends accepting, shuts down every tracked descriptor and joins every thread. The
  // owner calls it first in its destructor, while what `serve` uses still exists.
  void stop();

 private:
  void acceptLoop();

  std::function<void(int fd)> m_serve;
  int m_listenFd = -1;
  int m_wakePipe[2] = {-1, -1};
  int m_port = 0;
  std::thread m_acceptor;

  std::mutex m_mutex;
  bool m_stopping = false;
  std::set<int> m_openFds;
  std::vector<std::thread> m_connections;
};

}  // namespace korvex::test
