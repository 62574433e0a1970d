#pragma once
// TLS 1.2 client stream over a connected Socket (OpenSSL). The server certificate is
// checked against the system's CA store plus an optional extra CA file, and the host name
// is verified; boQuaChungChi accepts a certificate that fails those checks.
//
// Its socket I/O goes through our own BIO, which sends with MSG_NOSIGNAL: a write to a
// dropped connection is an error, never a SIGPIPE that ends the process.
//
// OpenSSL does not allow two threads inside one SSL object, so every SSL call runs under a
// lock and waits for the socket happen outside it: a reader waiting for data never blocks
// a writer.
#include <memory>
#include <mutex>
#include <string>

#include "net/Socket.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_method_st BIO_METHOD;

namespace kvo {

struct TlsOptions {
  bool boQuaChungChi = false;
  std::string tepCaThem;  // extra trusted CA certificates (PEM), "" for none
};

// The SHA-256 fingerprint of a DER certificate in the pinSha256 form.
std::string certificateSha256(const uint8_t* der, size_t size);

class TlsStream : public IByteStream {
 public:
  // Performs the handshake for the name host; raises NetError when it fails. pinSha256, when
  // not empty, is the SHA-256 of the server certificate (DER) as 64 lowercase hex digits:
  // that certificate alone is accepted, whatever the CA store and the host name say.
  TlsStream(Socket& socket, const std::string& host, const TlsOptions& options, Deadline han,
            const std::string& pinSha256 = {});
  ~TlsStream() override;
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  size_t ReadSome(uint8_t* ra, size_t n, Deadline han) override;
  void WriteAll(const uint8_t* du, size_t n, Deadline han) override;
  // Sends close_notify when the socket can take it without waiting, then shuts it down.
  void Shutdown() noexcept override;

 private:
  // Waits as OpenSSL asked for (after SSL error err); false when the socket was shut down.
  bool WaitAfter(int err, Deadline han);
  static bool EndedWithoutCloseNotify(int err);
  [[noreturn]] void Fail(const std::string& what, int err);
  void CheckPin(const std::string& pinSha256);

  Socket& socket_;
  // Owned through deleters so a handshake that fails in the constructor frees them too.
  struct MethodFree {
    void operator()(BIO_METHOD* p) const;
  };
  struct CtxFree {
    void operator()(SSL_CTX* p) const;
  };
  struct SslFree {
    void operator()(SSL* p) const;
  };
  std::unique_ptr<BIO_METHOD, MethodFree> method_;  // outlives ssl_, which uses it
  std::unique_ptr<SSL_CTX, CtxFree> ctx_;
  std::unique_ptr<SSL, SslFree> ssl_;
  std::mutex sslLock_;
};

}  // namespace kvo
