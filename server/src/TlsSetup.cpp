/*
 * Builds the server's OpenSSL context and can create the certificate pair it loads.
 * ensureSelfSigned() yields the paths of two PEM files, in the form makeServerContext() takes
 * them. Failures go through sslFailure(), which turns OpenSSL's error queue into an exception.
 */
#include "TlsSetup.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <string>

#include "AtomicFile.h"

namespace kvo::server {

namespace {

// Reports the oldest queued error and clears the others, so a later failure on this thread does
// not show a stale reason.
[[noreturn]] void sslFailure(const std::string& what) {
  char reason[256] = "unknown error";
  if (const unsigned long e = ERR_get_error()) ERR_error_string_n(e, reason, sizeof reason);
  ERR_clear_error();
  throw std::runtime_error(what + ": " + reason);
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

std::string pemOf(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  // The bytes belong to the BIO, so they are copied out by length before it is freed.
  return std::string(data, static_cast<size_t>(n));
}

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate stands as both issuer and subject because it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext || !X509_add_ext(cert, ext, -1)) {
    // ext may be null here, which X509_EXTENSION_free accepts, so one branch serves both failures.
    X509_EXTENSION_free(ext);
    sslFailure("cannot add a certificate extension");
  }
  // X509_add_ext stores a copy, so this object still has to be freed.
  X509_EXTENSION_free(ext);
}

}  // namespace

const char* const TLS12_CIPHERS =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

void SslCtxFree::operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }

SslContext makeServerContext(const std::filesystem::path& cert, const std::filesystem::path& key) {
  SslContext ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx) sslFailure("cannot create a TLS context");
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  // TLS 1.2 offers only forward-secret AEAD suites (TLS 1.3 has nothing else).
  if (SSL_CTX_set_cipher_list(ctx.get(), TLS12_CIPHERS) != 1) sslFailure("cannot set the TLS 1.2 cipher suites");
  // A write may return after sending part of the data, and a retry may pass the same bytes from
  // another address, as after a buffer was reallocated.
  SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(ctx.get(), cert.c_str()) != 1) sslFailure("cannot load " + cert.string());
  if (SSL_CTX_use_PrivateKey_file(ctx.get(), key.c_str(), SSL_FILETYPE_PEM) != 1) sslFailure("cannot load " + key.string());
  if (SSL_CTX_check_private_key(ctx.get()) != 1) sslFailure("the key does not match the certificate");
  return ctx;
}

CertificatePair ensureSelfSigned(const std::filesystem::path& dir) {
  CertificatePair pair{dir / "server-cert.pem", dir / "server-key.pem"};
  // One file alone is not enough: a key fits only its own certificate, so both are made anew.
  if (std::filesystem::exists(pair.cert) && std::filesystem::exists(pair.key)) return pair;
  std::filesystem::create_directories(dir);

  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(EVP_EC_gen("P-256"));
  if (!pkey) sslFailure("cannot generate a key");
  std::unique_ptr<X509, X509Free> cert(X509_new());
  if (!cert) sslFailure("cannot create a certificate");
  // Versions count from zero: 2 means X.509 version 3, which the extensions below need.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) sslFailure("no random serial");
  // With the top bit clear the serial encodes in at most 16 bytes, without a leading zero to keep
  // it positive.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Starting an hour back lets a client whose clock is slightly behind accept a new certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  // This is 315,360,000 seconds, which fits even a 32-bit long.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("kovara-server"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  X509_set_pubkey(cert.get(), pkey.get());
  addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  // The signature covers the fields and extensions set above, so signing has to come after them.
  if (!X509_sign(cert.get(), pkey.get(), EVP_sha256())) sslFailure("cannot sign the certificate");

  std::unique_ptr<BIO, BioFree> keyBio(BIO_new(BIO_s_mem())), certBio(BIO_new(BIO_s_mem()));
  if (!PEM_write_bio_PrivateKey(keyBio.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
      !PEM_write_bio_X509(certBio.get(), cert.get()))
    sslFailure("cannot encode the certificate");
  writeFileAtomically(pair.key, pemOf(keyBio.get()));
  writeFileAtomically(pair.cert, pemOf(certBio.get()));
  return pair;
}

}  // namespace kvo::server
