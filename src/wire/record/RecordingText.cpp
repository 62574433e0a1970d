/*
 * Turns a recording's header and records into single lines of text. recordText writes a fixed
 * prefix, finishes connection events at once, and for messages adds direction, label, optional
 * name and payload. The payload comes from the caller's decoder when it returns a text, and
 * otherwise from hexText.
 */
#include "wire/record/RecordingText.h"

#include <cstdio>
#include <ctime>

#include "wire/record/CommandLabel.h"

namespace kvo::record {
namespace {

std::string readOptionsText(uint8_t options) {
  return (options & READ_LONG_AS_INT) ? "long* as 4 bytes" : "long* as 8 bytes";
}

std::string utcText(int64_t unixMs) {
  // Whole seconds only: 1999 ms becomes 1 s.
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm tm{};
  if (!gmtime_r(&seconds, &tm)) return "?";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

// Values other than 2 and 3, 0 included, read as tab 1.
std::string variantsText(uint8_t variants) {
  if (variants == 3) return "tabs 1 and 2";
  if (variants == 2) return "tab 2";
  return "tab 1";
}

}  // namespace

std::string hexText(std::span<const int8_t> bytes, size_t limit) {
  // With limit 96, a 100-byte payload shows 96 bytes followed by the note "... (100 bytes)".
  const size_t shown = limit == 0 ? bytes.size() : std::min(bytes.size(), limit);
  std::string out;
  char digits[4];
  for (size_t i = 0; i < shown; ++i) {
    // The cast keeps a negative byte to two digits: -1 prints as FF. With the leading space and
    // the terminator that fills digits exactly.
    std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", static_cast<uint8_t>(bytes[i]));
    out += digits;
  }
  if (shown < bytes.size()) out += " ... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::string headerText(const Header& header) {
  return "kovara recording: client " + header.clientVersion + ", format " + std::to_string(FORMAT_VERSION) + ", " +
         readOptionsText(header.readOptions) + ", " + variantsText(header.variants) + ", started " +
         utcText(header.startedUnixMs);
}

std::string recordText(const Record& record, size_t number, const TextOptions& options) {
  char prefix[64];
  // The name column is 12 wide, the length of "tab 1 second", so the text after it lines up.
  std::snprintf(prefix, sizeof prefix, "#%-5zu %8u ms  %-12s ", number, record.timeMs, record.channel.name().c_str());
  std::string line = prefix;
  switch (record.event) {
    case Event::Opened:
      // The payload of an Opened record is its read options byte; an empty payload counts as
      // options 0.
      return line + "connected (" + readOptionsText(record.payload.empty() ? 0 : record.payload[0]) + ")";
    case Event::ClosedByClient:
    case Event::ClosedByServer:
      return line + eventName(record.event);
    case Event::ToServer:
    case Event::ToClient:
      break;
  }
  line += record.event == Event::ToServer ? "> " : "< ";
  line += commandLabel(record.command, record.payload);
  if (options.name) {
    if (const std::string name = options.name(record); !name.empty()) line += " " + name;
  }
  std::optional<std::string> decoded = options.decode ? options.decode(record) : std::nullopt;
  line += decoded ? "  " + *decoded : "  [" + std::to_string(record.payload.size()) + "] " +
                                          hexText(record.payload, options.hexLimit);
  if (record.redacted) line += "  (secrets hidden)";
  return line;
}

}  // namespace kvo::record
