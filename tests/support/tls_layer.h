// HTTPS for the tests: a certificate authority and server certificates made at test start,
// and a front on 127.0.0.1 that speaks https and plain http on one port (the first byte
// of a connection tells them apart) and relays every request to a TestHttpServer. One
// host and port under both schemes, as a site on the web has them.
#pragma once

#include <string>
#include <string_view>

#include "support/connection_acceptor.h"

namespace korvex::test {

// PEM files written into a folder of the test.
struct TestCertificates {
  std::string authorityFile;  // the authority's certificate: trust it through the CA file
  std::string serverCertificate;  // for 127.0.0.1 and localhost, signed by the authority
  std::string serverKey;
  std::string otherHostCertificate;  // for "other.invalid" only, signed by the authority
  std::string otherHostKey;
};

// Generates a fresh authority (its key is never written) and the two server certificates
// into `folder`. Throws std::runtime_error when OpenSSL fails.
TestCertificates makeTestCertificates(const std::string& folder);

// Started by its constructor, stopped by its destructor (which ends every relay).
class TlsFront {
 public:
  // Serves https with the certificate and key given (PEM files), and plain http, on a free
  // port; every connection is relayed to 127.0.0.1:`backendPort`.
  TlsFront(int backendPort, const std::string& certificateFile, const std::string& keyFile);
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  int port() const { return m_acceptor.port(); }
  // "https://127.0.0.1:PORT" + path, and the same with "http://".
  std::string httpsUrl(std::string_view path) const;
  std::string httpUrl(std::string_view path) const;
  // "127.0.0.1:PORT", the host of both.
  std::string host() const;

 private:
  struct Context;
  static Context* loadContext(const std::string& certificateFile, const std::string& keyFile);
  void relay(int clientFd);

  Context* m_context = nullptr;  // SSL_CTX, owned
  int m_backendPort = 0;
  // Last: its threads relay with everything above, and it stops first.
  ConnectionAcceptor m_acceptor;
};

}  // namespace korvex::test
