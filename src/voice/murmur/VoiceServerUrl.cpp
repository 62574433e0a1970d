/*
 * Turns the text form of a voice server address into host, port and optional certificate pin, and
 * back again. Parsing strips the scheme, then the fragment after '#', then one closing slash, and
 * splits what is left into host and port. The first broken rule ends the parse through fail(), so
 * no half-filled address comes out.
 */
#include "voice/murmur/VoiceServerUrl.h"

#include <cctype>

namespace kvo::murmur {

namespace {

constexpr std::string_view kScheme = "voice+tls://";
constexpr std::string_view kPinKey = "sha256=";

std::optional<VoiceServerAddress> fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

bool validHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  }
  return true;
}

bool validIpv6(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return true;
}

// Colons are skipped wherever they stand and letters become lower case, so a pin starting AB:CD
// equals one starting abcd when addresses are compared. The 64 digits are counted after that.
std::optional<std::string> normalisePin(std::string_view text) {
  std::string pin;
  for (char c : text) {
    if (c == ':') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    pin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (pin.size() != 64) return std::nullopt;
  return pin;
}

}  // namespace

std::optional<VoiceServerAddress> parseVoiceServerUrl(const std::string& text, std::string* error) {
  if (text.size() > kMaxVoiceServerUrl) return fail(error, "voice server address too long");
  if (text.compare(0, kScheme.size(), kScheme) != 0) return fail(error, "voice server address must start with voice+tls://");
  std::string_view rest(text);
  rest.remove_prefix(kScheme.size());
  VoiceServerAddress address;
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    std::string_view fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    // substr clamps on a short fragment instead of throwing, so a bare '#' is refused here too.
    if (fragment.substr(0, kPinKey.size()) != kPinKey) return fail(error, "unknown part after '#' in voice server address");
    auto pin = normalisePin(fragment.substr(kPinKey.size()));
    if (!pin) return fail(error, "certificate fingerprint must be 64 hex digits");
    address.pinSha256 = *pin;
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  size_t portAt;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    // Testing close + 1 against the size first keeps rest[close + 1] in bounds when the text ends
    // at the bracket.
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      return fail(error, "bad IPv6 voice server address");
    }
    address.host = std::string(rest.substr(1, close - 1));
    if (!validIpv6(address.host)) return fail(error, "bad IPv6 voice server address");
    portAt = close + 2;
  } else {
    // The last colon splits off the port. An IPv6 address without brackets, such as ::1:5000,
    // leaves the host ::1, which validHostName refuses for its colons.
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) return fail(error, "voice server address has no port");
    address.host = std::string(rest.substr(0, colon));
    if (!validHostName(address.host)) return fail(error, "bad voice server host name");
    portAt = colon + 1;
  }
  const std::string_view portText = rest.substr(portAt);
  // At most five digits keep port at or below 99999, so the sum below cannot overflow; 00080
  // passes as 80.
  if (portText.empty() || portText.size() > 5) return fail(error, "bad voice server port");
  int port = 0;
  for (char c : portText) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return fail(error, "bad voice server port");
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return fail(error, "voice server port out of range");
  address.port = port;
  return address;
}

std::string formatVoiceServerUrl(const VoiceServerAddress& address) {
  // Without brackets the parser would refuse an IPv6 host, as host names may not hold colons.
  const bool v6 = address.host.find(':') != std::string::npos;
  std::string text(kScheme);
  text += v6 ? "[" + address.host + "]" : address.host;
  text += ":" + std::to_string(address.port);
  if (!address.pinSha256.empty()) text += "#sha256=" + address.pinSha256;
  return text;
}

}  // namespace kvo::murmur
