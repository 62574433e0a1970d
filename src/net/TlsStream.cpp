/*
 * Runs a TLS client session over a connected Socket, through a small custom BIO that passes
 * encrypted bytes to send and recv. The constructor performs the whole handshake, so an object
 * that exists is ready for use. A reader and a writer share one SSL object: sslLock_ is held for
 * each OpenSSL call but released before waiting on the socket, so an idle reader does not hold up
 * the writer. OpenSSL's "want read" and "want write" results decide what to wait for, after which
 * the same call is repeated. The Socket is only referenced and must outlive the stream.
 */
#include "net/TlsStream.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

#include "net/HexText.h"
#include "net/NetError.h"

namespace kvo {

namespace {

int acceptAnyCertificate(int, X509_STORE_CTX*) { return 1; }

// The BIO's data pointer holds the descriptor number itself, not an address, so there is nothing
// to free.
int socketOf(BIO* b) { return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(b))); }

bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

int bioWrite(BIO* b, const char* data, int n) {
  BIO_clear_retry_flags(b);
  const ssize_t w = ::send(socketOf(b), data, static_cast<size_t>(n), MSG_NOSIGNAL);
  // The retry flag is what makes SSL_get_error report "want write" rather than a failure. An
  // interrupted call is treated the same way and simply tried again.
  if (w < 0 && wouldBlock(errno)) BIO_set_retry_write(b);
  return static_cast<int>(w);
}

int bioRead(BIO* b, char* out, int n) {
  BIO_clear_retry_flags(b);
  // A result of 0, the peer's close, sets no retry flag, so OpenSSL sees the end of the input.
  const ssize_t r = ::recv(socketOf(b), out, static_cast<size_t>(n), 0);
  if (r < 0 && wouldBlock(errno)) BIO_set_retry_read(b);
  return static_cast<int>(r);
}

// Flush must report success, or the handshake would not get past its flush steps; there is nothing
// to flush, as bioWrite sends directly.
long bioCtrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int bioCreate(BIO* b) {
  // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
  BIO_set_init(b, 1);
  return 1;
}

bool isIpLiteral(const std::string& host) {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// Empties this thread's OpenSSL error queue, oldest entry first, and joins the texts with "; ".
// Afterwards the queue holds nothing that could be mistaken for a later call's error.
std::string opensslErrors() {
  std::string text;
  while (const unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text;
}

}  // namespace

TlsStream::TlsStream(Socket& socket, const std::string& host, const TlsOptions& options, Deadline han,
                     const std::string& pinSha256)
    : socket_(socket) {
  ERR_clear_error();
  ctx_.reset(SSL_CTX_new(TLS_client_method()));
  if (!ctx_) Fail("không khởi tạo được TLS", 0);
  // Minimum and maximum are equal, so TLS 1.2 is the one version offered.
  SSL_CTX_set_min_proto_version(ctx_.get(), TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx_.get(), TLS1_2_VERSION);
  SSL_CTX_set_options(ctx_.get(), SSL_OP_NO_RENEGOTIATION);
  // Partial writes let SSL_write_ex succeed after a single record, which is why WriteAll loops
  // over the rest. The moving-buffer mode allows a repeated write to pass a different address
  // holding the same bytes.
  SSL_CTX_set_mode(ctx_.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_default_verify_paths(ctx_.get());
  if (!options.tepCaThem.empty() &&
      SSL_CTX_load_verify_locations(ctx_.get(), options.tepCaThem.c_str(), nullptr) != 1) {
    Fail("không đọc được tệp CA " + options.tepCaThem, 0);
  }
  // With the check off the handshake goes on whatever the verification found; a pinned
  // certificate is compared once the handshake is done, before any byte is sent.
  const bool chainDecides = !options.boQuaChungChi && pinSha256.empty();
  SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_PEER, chainDecides ? nullptr : acceptAnyCertificate);

  ssl_.reset(SSL_new(ctx_.get()));
  if (!ssl_) Fail("không khởi tạo được TLS", 0);
  method_.reset(BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "kvo socket"));
  if (!method_ || BIO_meth_set_write(method_.get(), bioWrite) != 1 || BIO_meth_set_read(method_.get(), bioRead) != 1 ||
      BIO_meth_set_ctrl(method_.get(), bioCtrl) != 1 || BIO_meth_set_create(method_.get(), bioCreate) != 1) {
    Fail("không khởi tạo được TLS", 0);
  }
  BIO* bio = BIO_new(method_.get());
  if (!bio) Fail("không khởi tạo được TLS", 0);
  // The descriptor number is taken once, here, so the socket must be connected before this object
  // is built and must not be connected again afterwards.
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(socket_.Fd())));
  SSL_set_bio(ssl_.get(), bio, bio);  // the SSL object owns it from here
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl_.get());
  if (isIpLiteral(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl_.get(), host.c_str());
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  }
  for (;;) {
    std::unique_lock lock(sslLock_);
    const int rc = SSL_connect(ssl_.get());
    if (rc == 1) {
      if (!pinSha256.empty()) CheckPin(pinSha256);
      return;
    }
    const int err = SSL_get_error(ssl_.get(), rc);
    // SSL_get_error needs the SSL object and so runs under the lock; the wait must not, as it can
    // last until the deadline.
    lock.unlock();
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) Fail("bắt tay TLS thất bại", err);
    if (!WaitAfter(err, han)) throw NetError("kết nối đã đóng giữa bắt tay TLS");
  }
}

TlsStream::~TlsStream() = default;

std::string certificateSha256(const uint8_t* der, size_t size) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdLen = 0;
  if (EVP_Digest(der, size, md, &mdLen, EVP_sha256(), nullptr) != 1) return {};
  return hexText(md, mdLen);
}

void TlsStream::CheckPin(const std::string& pinSha256) {
  X509* cert = SSL_get0_peer_certificate(ssl_.get());
  unsigned char* der = nullptr;
  const int len = cert ? i2d_X509(cert, &der) : -1;
  // A missing certificate or a failed digest leaves got empty. That cannot match, because the
  // constructor calls this only with a non-empty pin. The comparison is textual, so the pin must
  // be written exactly as hexText writes it.
  const std::string got = len > 0 ? certificateSha256(der, static_cast<size_t>(len)) : std::string();
  OPENSSL_free(der);
  if (got != pinSha256) throw NetError("chứng chỉ máy chủ không khớp dấu vân tay đã ghim");
}

void TlsStream::MethodFree::operator()(BIO_METHOD* p) const { BIO_meth_free(p); }
void TlsStream::CtxFree::operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
void TlsStream::SslFree::operator()(SSL* p) const { SSL_free(p); }

// Always throws. The reason is taken from the certificate check first, then from the error queue,
// then from the kind of failure; with none of these the message is what alone.
void TlsStream::Fail(const std::string& what, int err) {
  std::string detail;
  if (ssl_) {
    const long verify = SSL_get_verify_result(ssl_.get());
    if (verify != X509_V_OK) detail = std::string("chứng chỉ không hợp lệ: ") + X509_verify_cert_error_string(verify);
  }
  // Called even when detail is already set, so that the queue is emptied in either case.
  const std::string errors = opensslErrors();
  if (detail.empty()) detail = errors;
  if (detail.empty() && err == SSL_ERROR_SYSCALL) detail = "máy chủ đóng kết nối";
  if (detail.empty() && err == SSL_ERROR_ZERO_RETURN) detail = "máy chủ đóng kết nối";
  throw NetError(detail.empty() ? what : what + ": " + detail);
}

// The peer closed the socket without close_notify: the end of the stream, as for a plain
// socket; the session's own framing notices a cut message.
bool TlsStream::EndedWithoutCloseNotify(int err) {
  // The missing close_notify can surface in two forms: a system-call error with an empty queue, or
  // a protocol error with its own reason code. The queue is only peeked at, so Fail can still
  // report its entries when this returns false.
  if (err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) return true;
  return err == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

// The direction comes from OpenSSL, not from the caller: a read may have to wait until the socket
// is writable, and a write until it is readable.
bool TlsStream::WaitAfter(int err, Deadline han) {
  return socket_.WaitFor(err == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, han);
}

size_t TlsStream::ReadSome(uint8_t* ra, size_t n, Deadline han) {
  if (n == 0) return 0;
  for (;;) {
    if (socket_.IsShutDown()) return 0;
    std::unique_lock lock(sslLock_);
    // SSL_get_error also looks at this thread's error queue, so a leftover entry would make a
    // plain "want read" look like a failure.
    ERR_clear_error();
    size_t got = 0;
    // Tried before any wait because decrypted bytes may already sit inside the SSL object, where
    // polling the socket cannot see them.
    const int rc = SSL_read_ex(ssl_.get(), ra, n, &got);
    if (rc == 1) return got;
    const int err = SSL_get_error(ssl_.get(), rc);
    lock.unlock();
    if (err == SSL_ERROR_ZERO_RETURN) return 0;
    if (EndedWithoutCloseNotify(err)) return 0;
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) {
      // A shutdown from another thread can make the read fail; that is reported as the end of the
      // stream, not as an error.
      if (socket_.IsShutDown()) return 0;
      Fail("lỗi đọc TLS", err);
    }
    if (!WaitAfter(err, han)) return 0;
  }
}

void TlsStream::WriteAll(const uint8_t* du, size_t n, Deadline han) {
  while (n > 0) {
    if (socket_.IsShutDown()) throw NetError("kết nối đã đóng");
    std::unique_lock lock(sslLock_);
    ERR_clear_error();
    size_t put = 0;
    // After a "want" result du and n are unchanged, as OpenSSL requires the same data again to
    // finish a record it has begun. On success put may be less than n: 40000 bytes can go out as
    // 16384, 16384 and 7232.
    const int rc = SSL_write_ex(ssl_.get(), du, n, &put);
    if (rc == 1) {
      du += put;
      n -= put;
      continue;
    }
    const int err = SSL_get_error(ssl_.get(), rc);
    lock.unlock();
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) Fail("lỗi ghi TLS", err);
    if (!WaitAfter(err, han)) throw NetError("kết nối đã đóng");
  }
}

void TlsStream::Shutdown() noexcept {
  if (!socket_.IsShutDown()) {
    // close_notify has to go out before the socket is shut down, since nothing can be sent
    // afterwards. Taking the lock is brief because readers and writers release it before they
    // wait.
    std::lock_guard lock(sslLock_);
    SSL_shutdown(ssl_.get());  // non-blocking socket: sends close_notify if it fits, never waits
    ERR_clear_error();
  }
  socket_.Shutdown();
}

}  // namespace kvo
