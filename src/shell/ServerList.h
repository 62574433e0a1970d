#pragma once
// The server list text and its stored copy, as pure functions over text.
//
// A list is one line of comma-separated fields: one entry per server, "name:host:port:language",
// then the interface language, then the default server index (-1: random within the current
// language). The stored copy ("KVlink2") is the list's UTF-8 bytes XORed with a two-character
// key, written as hexadecimal pairs (optionally separated by "-").
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

struct ServerEntry {
  std::string name;
  std::string host;
  // Kept as a whole 0..65535 number: a 16-bit signed port would turn the upper half negative.
  int32_t port = 0;
  int8_t language = 0;
};

struct ServerListData {
  std::vector<ServerEntry> servers;
  std::array<int32_t, 3> lengthServer{};  // servers of language 0, 1 and 2
  int32_t interfaceLanguage = 0;
  int8_t serverPriority = 0;
};

class ServerListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace ServerList {

// Caps that keep a hostile list from costing much: longer input is refused.
inline constexpr size_t MAX_TEXT_BYTES = 16 * 1024;
inline constexpr size_t MAX_SERVERS = 256;
inline constexpr size_t MAX_FIELD_BYTES = 255;
// The key of the stored copy.
inline constexpr std::string_view STORE_KEY = "kv";

// Parses a list text. nullopt with fewer than two fields (nothing to do); throws
// ServerListError naming the entry when an entry is malformed (missing fields, a port or
// language that is not a number in range, an overlong field or list).
std::optional<ServerListData> parse(std::string_view text);

// The stored copy's form and back; unscramble gives nullopt for text that is not hex pairs.
std::string scramble(std::string_view text);
std::optional<std::string> unscramble(std::string_view stored);

// Reads the decoded stored text: entries are the pieces before each ":0", all of language 0.
// Bad entries are skipped with a log line ("Invalid server data at index {0}", "Error parsing
// server {0}: {1}"). An empty result means nothing valid was found.
std::vector<ServerEntry> parseStored(std::string_view decoded,
                                     const std::function<void(const std::string&)>& log);

// "name:host:port:0,...,0,index": a list text for the given servers (the command line's).
std::string compose(const std::vector<ServerEntry>& servers, int defaultIndex);

}  // namespace ServerList
}  // namespace kvo
