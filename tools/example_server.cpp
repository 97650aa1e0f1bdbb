// korvex-example-server: serves a folder on 127.0.0.1 on a free port, for the quick start.
// Prints the port on its first line, then serves until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <string>

#include "support/test_http_server.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvex-example-server FOLDER\n");
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Blocked before the server's threads start, so that only sigwait below receives them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  korvex::test::TestHttpServer server;
  server.serveFolder(argv[1]);
  std::printf("%d\n", server.port());
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  return 0;
}
