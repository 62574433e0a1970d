#pragma once
// Where a voice server is and how its certificate is checked, written as one text (the
// "client base URL" of a room grant):
//
//   voice+tls://HOST:PORT                    the certificate must chain to a trusted CA and
//                                            name HOST
//   voice+tls://HOST:PORT#sha256=HEX         exactly the certificate whose SHA-256 (DER) is
//                                            the 64 hex digits HEX (':' between pairs allowed)
//
// HOST is a name, an IPv4 address or an IPv6 address in brackets.
#include <optional>
#include <string>

namespace kvo::murmur {

struct VoiceServerAddress {
  std::string host;
  int port = 0;
  std::string pinSha256;  // 64 lowercase hex digits, or empty: check against trusted CAs

  bool operator==(const VoiceServerAddress&) const = default;
};

inline constexpr size_t kMaxVoiceServerUrl = 512;

// nullopt with *error set when the text is not of the form above.
std::optional<VoiceServerAddress> parseVoiceServerUrl(const std::string& text, std::string* error = nullptr);
std::string formatVoiceServerUrl(const VoiceServerAddress& address);

}  // namespace kvo::murmur
