// Secure requests verify the server certificate's chain, name and dates, against a loopback TLS
// server with a certificate made for each case.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/net/net.h"

namespace {

struct Certificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Certificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A self-signed certificate for the subject alternative name, valid from `fromDays` to
// `toDays` days from now.
void MakeCertificate(Certificate* c, const char* altName, long fromDays, long toDays) {
  c->key = EVP_EC_gen("P-256");
  c->cert = X509_new();
  X509_set_version(c->cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c->cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(c->cert), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(c->cert), toDays * 86400);
  X509_set_pubkey(c->cert, c->key);
  X509_NAME* name = X509_get_subject_name(c->cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("quilla test"), -1, -1,
                             0);
  X509_set_issuer_name(c->cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, c->cert, c->cert, nullptr, nullptr, 0);
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, altName);
  X509_add_ext(c->cert, san, -1);
  X509_EXTENSION_free(san);
  X509_EXTENSION* basic = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
  X509_add_ext(c->cert, basic, -1);
  X509_EXTENSION_free(basic);
  X509_sign(c->cert, c->key, EVP_sha256());
}

class TlsServer {
 public:
  explicit TlsServer(const Certificate& c) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that gave up on the handshake
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, c.cert);
    SSL_CTX_use_PrivateKey(ctx_, c.key);
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 4);
    thread_ = std::thread([this] { Run(); });
  }
  ~TlsServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
    SSL_CTX_free(ctx_);
  }
  int Port() const { return port_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      timeval tv{2, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, c);
      if (SSL_accept(ssl) == 1) {
        std::string in;
        char buf[1024];
        while (in.find("\r\n\r\n") == std::string::npos) {
          const int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          in.append(buf, static_cast<size_t>(n));
        }
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure";
        SSL_write(ssl, answer, sizeof answer - 1);
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      close(c);
    }
  }
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(WinInetSecure, VerifiesTheCertificatesChainNameAndDates) {
  struct Case {
    const char* name;
    const char* altName;
    long fromDays;
    long toDays;
    bool trusted;
    DWORD error;  // 0: the request succeeds
  };
  const Case cases[] = {
      {"valid", "IP:127.0.0.1", -1, 30, true, 0},
      {"another name", "DNS:other.example", -1, 30, true, ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {"expired", "IP:127.0.0.1", -30, -1, true, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"not yet valid", "IP:127.0.0.1", 1, 30, true, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"untrusted", "IP:127.0.0.1", -1, 30, false, ERROR_INTERNET_INVALID_CA},
  };
  char dir[] = "/tmp/quilla-tls-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pem = std::string(dir) + "/ca.pem";
  quilla::net::SetTimeouts(5000, 5000, 5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Certificate cert;
    MakeCertificate(&cert, c.altName, c.fromDays, c.toDays);
    Certificate other;
    MakeCertificate(&other, "IP:127.0.0.1", -1, 30);
    FILE* f = std::fopen(pem.c_str(), "w");
    ASSERT_NE(f, nullptr);
    PEM_write_X509(f, c.trusted ? cert.cert : other.cert);
    std::fclose(f);
    quilla::net::SetCaBundle(pem);

    TlsServer server(cert);
    HINTERNET session = InternetOpen(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), nullptr,
                                           nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    LPCWSTR accept[] = {u"*/*", nullptr};
    HINTERNET request = HttpOpenRequest(connection, u"GET", u"/", u"HTTP/1.0", nullptr, accept,
                                        INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    const BOOL sent = HttpSendRequest(request, nullptr, 0, nullptr, 0);
    if (c.error == 0) {
      ASSERT_TRUE(sent) << GetLastError();
      char body[16] = {};
      DWORD got = 0;
      EXPECT_TRUE(InternetReadFile(request, body, sizeof body, &got));
      EXPECT_EQ(std::string(body, got), "secure");
    } else {
      EXPECT_FALSE(sent);
      EXPECT_EQ(GetLastError(), c.error);
    }
    InternetCloseHandle(session);
  }
  quilla::net::ResetSettings();
  std::remove(pem.c_str());
  rmdir(dir);
}

}  // namespace
