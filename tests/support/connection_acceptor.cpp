/*
 * Listens on a loopback port the kernel picks and runs an accept thread that starts one serving
 * thread for each connection. A pipe wakes the accept thread's poll when stop begins. The mutex
 * guards the stopping flag, the open descriptors and the thread list, so stop can shut every
 * connection down and join every thread without a new connection slipping in.
 */
#include "support/connection_acceptor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace korvex::test {

ConnectionAcceptor::ConnectionAcceptor(const char* who, std::function<void(int fd)> serve) : m_serve(std::move(serve)) {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) throw std::runtime_error(std::string(who) + ": socket failed");
  int yes = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // Port zero in the address lets bind choose a free port, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listenFd, 64) != 0 ||
      ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
    ::close(m_listenFd);
    throw std::runtime_error(std::string(who) + ": cannot listen on 127.0.0.1");
  }
  m_port = ntohs(address.sin_port);
  // The thread starts last, after every field it reads has been set.
  m_acceptor = std::thread([this] { acceptLoop(); });
}

ConnectionAcceptor::~ConnectionAcceptor() {
  stop();
  ::close(m_listenFd);
  ::close(m_wakePipe[0]);
  ::close(m_wakePipe[1]);
}

void ConnectionAcceptor::stop() {
  {
    std::lock_guard guard(m_mutex);
    m_stopping = true;
    // Shutdown rather than close: the serving thread still owns the descriptor and closes it
    // itself, and shutdown only wakes its blocked calls.
    for (int fd : m_openFds) ::shutdown(fd, SHUT_RDWR);
  }
  char byte = 1;
  (void)!::write(m_wakePipe[1], &byte, 1);
  if (m_acceptor.joinable()) m_acceptor.join();
  // The accept thread is joined first, so m_connections cannot grow after the swap. The joins run
  // outside the lock, so serving threads can still call untrack.
  std::vector<std::thread> connections;
  {
    std::lock_guard guard(m_mutex);
    connections.swap(m_connections);
  }
  for (auto& connection : connections) connection.join();
}

bool ConnectionAcceptor::track(int fd) {
  std::lock_guard guard(m_mutex);
  if (m_stopping) return false;
  m_openFds.insert(fd);
  return true;
}

void ConnectionAcceptor::untrack(int fd) {
  std::lock_guard guard(m_mutex);
  m_openFds.erase(fd);
}

void ConnectionAcceptor::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Once the wake pipe is readable the loop ends, even if a connection is waiting.
    if (fds[1].revents != 0) return;
    int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard guard(m_mutex);
    // Stopping may have begun between the poll and the accept; no thread will own this descriptor,
    // so it is closed here.
    if (m_stopping) {
      ::close(fd);
      return;
    }
    m_openFds.insert(fd);
    m_connections.emplace_back([this, fd] { m_serve(fd); });
  }
}

}  // namespace korvex::test
