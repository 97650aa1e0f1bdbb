// The tests' https: certificates made with OpenSSL, and the TLS front that relays to the
// plain test server. One thread accepts; one thread per connection relays it.
#include "support/tls_layer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace korvex::test {
namespace {

// Deleters let unique_ptr free OpenSSL objects with their own free functions, so a throw from fail
// still releases every key and certificate already made.
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// Takes the oldest error from OpenSSL's error queue for this thread and adds its text; being
// noreturn, callers need no check after it.
[[noreturn]] void fail(const std::string& what) {
  char detail[256] = {};
  ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
  throw std::runtime_error("test certificates: " + what + ": " + detail);
}

// The context names issuer and subject so that "hash" and "keyid:always" can be worked out from
// their keys; X509_add_ext stores a copy, so the extension made here is freed after.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr || X509_add_ext(certificate, extension, -1) != 1) fail("extension");
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, valid from an hour ago for thirty days,
// signed by `issuerKey` (`issuer` null: signed by itself).
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                            bool authority, const char* alternativeNames) {
  Certificate certificate(X509_new());
  if (!certificate) fail("X509_new");
  X509* x = certificate.get();
  // The value 2 means X.509 version 3, the version that carries extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Starting an hour back lets a certificate made just now be valid even where a clock runs
  // slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // Self-signed when no issuer: its own subject becomes the issuer name and its own key is used
  // for the key identifiers, so `issuerKey` must then be the certificate's own key, as
  // makeTestCertificates passes it.
  X509* signer = issuer != nullptr ? issuer : x;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  addExtension(x, signer, NID_subject_key_identifier, "hash");
  addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
  // Only a server certificate gets alternative names, so `alternativeNames` may be null for an
  // authority.
  if (authority) {
    addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(x, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(x, signer, NID_ext_key_usage, "serverAuth");
    addExtension(x, signer, NID_subject_alt_name, alternativeNames);
  }
  // Signed last, since the signature covers every field set above.
  if (X509_sign(x, issuerKey, EVP_sha256()) == 0) fail("X509_sign");
  return certificate;
}

// A fresh P-256 elliptic-curve key each call.
Key makeKey() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) fail("EVP_EC_gen");
  return key;
}

// Writes the certificate when one is given, else the private key without a cipher; creates or
// empties the file, and a failed fclose also counts, so an error while flushing is caught.
void writePem(const std::string& path, X509* certificate, EVP_PKEY* key) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("test certificates: cannot write " + path);
  bool written = certificate != nullptr ? PEM_write_X509(file, certificate) == 1
                                        : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("test certificates: cannot write " + path);
}

// A blocking connect to loopback; any failure gives -1 with the socket closed. SOCK_CLOEXEC keeps
// the descriptor out of programs the tests start with exec.
int connectToBackend(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Unlike the server's sendAll, a send that returns 0 also counts as failure here.
bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The client's side of a relay: TLS or the plain socket.
struct ClientSide {
  // The socket is always set; `ssl` stays null for plain http and does not own the SSL, which
  // relay's unique_ptr does.
  int fd = -1;
  SSL* ssl = nullptr;

  // SSL may already hold decrypted bytes read from the socket, which poll on the descriptor cannot
  // see; relay checks this first so those bytes are not left waiting.
  bool hasBuffered() const { return ssl != nullptr && SSL_pending(ssl) > 0; }
  // Bytes read (0 at the end or on an error).
  int read(char* buffer, int size) {
    // End of stream and error both give 0, and relay ends on 0 either way.
    if (ssl == nullptr) {
      ssize_t n;
      do n = ::recv(fd, buffer, static_cast<std::size_t>(size), 0);
      while (n < 0 && errno == EINTR);
      return n > 0 ? static_cast<int>(n) : 0;
    }
    int n = SSL_read(ssl, buffer, size);
    return n > 0 ? n : 0;
  }
  bool write(const char* data, int size) {
    if (ssl == nullptr) return sendAll(fd, data, static_cast<std::size_t>(size));
    // Loops in case SSL_write reports fewer bytes than asked; any failure gives false.
    while (size > 0) {
      int n = SSL_write(ssl, data, size);
      if (n <= 0) return false;
      data += n;
      size -= n;
    }
    return true;
  }
};

}  // namespace

// Keeps the SSL_CTX type out of the header.
struct TlsFront::Context {
  SSL_CTX* ssl = nullptr;
};

// On failure both the SSL_CTX and the Context are freed before throwing, since the constructor has
// no other owner for them yet. The certificate file may hold the server certificate followed by
// chain certificates.
TlsFront::Context* TlsFront::loadContext(const std::string& certificateFile, const std::string& keyFile) {
  auto* context = new Context;
  context->ssl = SSL_CTX_new(TLS_server_method());
  if (context->ssl == nullptr || SSL_CTX_use_certificate_chain_file(context->ssl, certificateFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context->ssl, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    if (context->ssl != nullptr) SSL_CTX_free(context->ssl);
    delete context;
    throw std::runtime_error("TLS front: cannot load " + certificateFile);
  }
  return context;
}

TestCertificates makeTestCertificates(const std::string& folder) {
  Key authorityKey = makeKey();
  Certificate authority =
      makeCertificate(authorityKey.get(), "Korvex test authority", 1, nullptr, authorityKey.get(), true, nullptr);
  Key serverKey = makeKey();
  Certificate server = makeCertificate(serverKey.get(), "127.0.0.1", 2, authority.get(), authorityKey.get(), false,
                                       "IP:127.0.0.1,DNS:localhost");
  Key otherKey = makeKey();
  Certificate other = makeCertificate(otherKey.get(), "other.invalid", 3, authority.get(), authorityKey.get(), false,
                                      "DNS:other.invalid");

  // Brace order follows the fields of TestCertificates.
  TestCertificates files{folder + "/authority.pem", folder + "/server.pem", folder + "/server-key.pem",
                         folder + "/other-host.pem", folder + "/other-host-key.pem"};
  writePem(files.authorityFile, authority.get(), nullptr);
  writePem(files.serverCertificate, server.get(), nullptr);
  writePem(files.serverKey, nullptr, serverKey.get());
  writePem(files.otherHostCertificate, other.get(), nullptr);
  writePem(files.otherHostKey, nullptr, otherKey.get());
  return files;
}

// loadContext runs before the acceptor, the last member, is built, so a bad file throws before any
// thread starts.
TlsFront::TlsFront(int backendPort, const std::string& certificateFile, const std::string& keyFile)
    : m_context(loadContext(certificateFile, keyFile)),
      m_backendPort(backendPort),
      m_acceptor("TLS front", [this](int fd) { relay(fd); }) {}

// The acceptor stops before the context is freed, because relay threads use m_context->ssl.
TlsFront::~TlsFront() {
  m_acceptor.stop();
  SSL_CTX_free(m_context->ssl);
  delete m_context;
}

std::string TlsFront::host() const { return "127.0.0.1:" + std::to_string(m_acceptor.port()); }
std::string TlsFront::httpsUrl(std::string_view path) const { return "https://" + host() + std::string(path); }
std::string TlsFront::httpUrl(std::string_view path) const { return "http://" + host() + std::string(path); }

void TlsFront::relay(int clientFd) {
  // OpenSSL writes with write(): a client that has gone would raise SIGPIPE and end the
  // whole test program. Blocked here, the write fails with EPIPE instead.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // The mask applies to this relay thread only.
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  ClientSide client{clientFd, nullptr};
  std::unique_ptr<SSL, SslDeleter> ssl;
  int backendFd = -1;
  // A TLS connection opens with a handshake record (0x16); anything else is plain http.
  unsigned char first = 0;
  ssize_t peeked;
  // MSG_PEEK leaves the byte in the socket, so the handshake or the plain request is still read
  // from its start; this blocks until the client sends or closes.
  do peeked = ::recv(clientFd, &first, 1, MSG_PEEK);
  while (peeked < 0 && errno == EINTR);
  // A close (0) or an error skips straight to cleanup without relaying.
  bool ready = peeked == 1;
  if (ready && first == 0x16) {
    ssl.reset(SSL_new(m_context->ssl));
    // SSL_accept blocks for the whole handshake; if it fails, nothing is relayed.
    ready = ssl && SSL_set_fd(ssl.get(), clientFd) == 1 && SSL_accept(ssl.get()) == 1;
    client.ssl = ssl.get();
  }
  if (ready) {
    backendFd = connectToBackend(m_backendPort);
    // A failed connect or a false from track ends the relay the same way.
    ready = backendFd >= 0 && m_acceptor.track(backendFd);
  }
  char buffer[16384];
  while (ready) {
    pollfd fds[2] = {{clientFd, POLLIN, 0}, {backendFd, POLLIN, 0}};
    // poll is skipped when SSL holds buffered bytes; its timeout is infinite, so the loop ends
    // only when one side closes or fails.
    if (!client.hasBuffered() && ::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event, POLLHUP or POLLERR included, leads to a read that gives 0 and ends the relay.
    if (client.hasBuffered() || fds[0].revents != 0) {
      int n = client.read(buffer, sizeof buffer);
      if (n == 0 || !sendAll(backendFd, buffer, static_cast<std::size_t>(n))) break;
    }
    if (fds[1].revents != 0) {
      // A 0 here is the HTTP/1.0 server closing after its response, which ends the relay.
      ssize_t n = ::recv(backendFd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !client.write(buffer, static_cast<int>(n))) break;
    }
  }
  // The backend closing ends the response (HTTP/1.0): the client is told so cleanly.
  if (client.ssl != nullptr && ready) SSL_shutdown(client.ssl);
  // The backend is untracked and closed before the client side.
  if (backendFd >= 0) {
    m_acceptor.untrack(backendFd);
    ::close(backendFd);
  }
  // The client socket is shut down and closed here; the SSL object is freed only afterwards, when
  // `ssl` leaves scope.
  m_acceptor.untrack(clientFd);
  ::shutdown(clientFd, SHUT_RDWR);
  ::close(clientFd);
}

}  // namespace korvex::test
