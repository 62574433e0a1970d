#pragma once
// The server's TLS context (OpenSSL), from a certificate and key file or from a
// self-signed pair generated into the data dir.
#include <filesystem>
#include <memory>

typedef struct ssl_ctx_st SSL_CTX;

namespace kvo::server {

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const;
};
using SslContext = std::unique_ptr<SSL_CTX, SslCtxFree>;

// The TLS 1.2 suites offered: ECDHE with AES-GCM or ChaCha20-Poly1305, nothing with CBC.
extern const char* const TLS12_CIPHERS;

// TLS 1.2 and 1.3 only. Throws std::runtime_error with OpenSSL's reason when the files do not load or match.
SslContext makeServerContext(const std::filesystem::path& cert, const std::filesystem::path& key);

struct CertificatePair {
  std::filesystem::path cert, key;
};
// The pair under dir ("server-cert.pem", "server-key.pem", key mode 0600), generated on
// first use: EC P-256, valid ten years, for "localhost" and 127.0.0.1. Throws
// std::runtime_error when generation or writing fails.
CertificatePair ensureSelfSigned(const std::filesystem::path& dir);

}  // namespace kvo::server
