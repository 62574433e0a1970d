/*
 * Reads and writes the server list as text: entries of name:host:port:language separated by
 * commas, then the interface language and the default server as the last two fields. parse is
 * strict and throws ServerListError on a bad field, while parseStored logs and skips bad entries.
 * compose writes the form parse reads, and scramble and unscramble convert text with one shared
 * key.
 */
#include "shell/ServerList.h"

#include <charconv>

#include "platform/base/HexXor.h"
#include "platform/base/Text.h"

namespace kvo::ServerList {
namespace {

std::string shown(std::string_view text) {
  std::string out(text.substr(0, 40));
  for (char& c : out) {
    // The unsigned cast keeps UTF-8 bytes, negative where char is signed, from being taken for
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return "'" + out + (text.size() > 40 ? "...'" : "'");
}

void checkField(std::string_view field, size_t index) {
  if (field.size() > MAX_FIELD_BYTES) {
    throw ServerListError("server " + std::to_string(index) + ": a field is longer than " +
                          std::to_string(MAX_FIELD_BYTES) + " bytes");
  }
}

ServerEntry parseEntry(std::string_view text, size_t index) {
  const auto parts = split(text, ":");
  // Parts after the fourth are length-checked but otherwise ignored.
  if (parts.size() < 4) {
    throw ServerListError("server " + std::to_string(index) + " " + shown(text) +
                          " is not name:host:port:language");
  }
  for (std::string_view p : parts) checkField(p, index);
  ServerEntry e;
  e.name = std::string(trim(parts[0]));
  e.host = std::string(trim(parts[1]));
  int64_t port = 0, language = 0;
  if (!wholeNumber(parts[2], 0, 65535, port)) {
    throw ServerListError("server " + std::to_string(index) + ": port " + shown(parts[2]) +
                          " is not a number from 0 to 65535");
  }
  if (!wholeNumber(parts[3], -128, 127, language)) {
    throw ServerListError("server " + std::to_string(index) + ": language " + shown(parts[3]) +
                          " is not a number from -128 to 127");
  }
  e.port = static_cast<int32_t>(port);
  e.language = static_cast<int8_t>(language);
  return e;
}


}  // namespace

std::optional<ServerListData> parse(std::string_view text) {
  if (text.size() > MAX_TEXT_BYTES) {
    throw ServerListError("the list is longer than " + std::to_string(MAX_TEXT_BYTES) + " bytes");
  }
  const auto fields = split(trim(text), ",");
  const size_t n = fields.size();
  // Exactly two fields are a valid list without servers. The check also keeps n - 2 below from
  // wrapping.
  if (n < 2) return std::nullopt;
  if (n - 2 > MAX_SERVERS) {
    throw ServerListError("the list names more than " + std::to_string(MAX_SERVERS) + " servers");
  }
  ServerListData out;
  int64_t value = 0;
  if (!wholeNumber(fields[n - 2], -128, 127, value)) {
    throw ServerListError("interface language " + shown(fields[n - 2]) + " is not a number");
  }
  out.interfaceLanguage = static_cast<int32_t>(value);
  // With 5 fields, 0 to 2 are servers, 3 is the language and 4 the default.
  for (size_t i = 0; i + 2 < n; ++i) {
    ServerEntry e = parseEntry(fields[i], i);
    // Only languages 0 to 2 have a counter; other entries are still kept in servers.
    if (e.language >= 0 && e.language < 3) ++out.lengthServer[static_cast<size_t>(e.language)];
    out.servers.push_back(std::move(e));
  }
  if (!wholeNumber(fields[n - 1], -128, 127, value)) {
    throw ServerListError("default server " + shown(fields[n - 1]) + " is not a number");
  }
  out.serverPriority = static_cast<int8_t>(value);
  return out;
}

std::string scramble(std::string_view text) { return hexXorEncode(text, STORE_KEY); }

std::optional<std::string> unscramble(std::string_view stored) {
  // Hex takes two characters a byte, so the longest list needs 2 * MAX_TEXT_BYTES; the rest of the
  // limit is slack.
  if (stored.size() > 2 * MAX_TEXT_BYTES + MAX_TEXT_BYTES) return std::nullopt;
  return hexXorDecode(stored, STORE_KEY);
}

std::vector<ServerEntry> parseStored(std::string_view decoded,
                                     const std::function<void(const std::string&)>& log) {
  std::vector<ServerEntry> out;
  // An entry's language 0 serves as the end mark: "a:h:100:0,b:k:200:0,0,0" gives "a:h:100",
  // ",b:k:200" and ",0,0". Trimming removes the leading comma, and the last piece is not read as a
  // server.
  const auto pieces = split(decoded, ":0");
  if (pieces.size() < 2) return out;
  for (size_t i = 0; i + 1 < pieces.size() && out.size() < MAX_SERVERS; ++i) {
    const auto parts = split(trim(pieces[i], ":,"), ":");
    if (parts.size() < 3) {
      log("Invalid server data at index " + std::to_string(i));
      // A skipped entry leaves no gap, so later servers move up and their position in out differs
      // from i.
      continue;
    }
    int64_t port = 0;
    if (!wholeNumber(parts[2], 0, 65535, port)) {
      log("Error parsing server " + std::to_string(i) + ": port " + shown(parts[2]) +
          " is not a number from 0 to 65535");
      continue;
    }
    if (parts[0].size() > MAX_FIELD_BYTES || parts[1].size() > MAX_FIELD_BYTES) {
      log("Invalid server data at index " + std::to_string(i));
      continue;
    }
    out.push_back({std::string(parts[0]), std::string(parts[1]), static_cast<int32_t>(port), 0});
  }
  return out;
}

std::string compose(const std::vector<ServerEntry>& servers, int defaultIndex) {
  std::string out;
  for (const ServerEntry& e : servers) {
    out += e.name + ":" + e.host + ":" + std::to_string(e.port) + ":" +
           std::to_string(e.language) + ",";
  }
  // Each entry ends in a comma, so one server and default 0 give "a:h:100:0,0,0"; no servers give
  // "0,0", still two fields for parse.
  return out + "0," + std::to_string(defaultIndex);
}

}  // namespace kvo::ServerList
