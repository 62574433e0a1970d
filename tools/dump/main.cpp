// kovara-dump FILE: a session recording as text, one record a line, up to the first damage.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "CommandNames.h"
#include "Decoders.h"
#include "wire/record/Recording.h"
#include "wire/record/RecordingText.h"

namespace {

constexpr const char* USAGE =
    "usage: kovara-dump [--full] FILE\n"
    "  prints a recording of kovara --record one record a line: number, time, session,\n"
    "  direction (> to the server, < to the client), command, its name and the payload\n"
    "  (decoded where a message struct exists, else in hex)\n"
    "  --full  show whole payloads in hex (otherwise the first 96 bytes)\n";

}  // namespace

// Exit codes: 0 after help or a recording read to its end, 2 for a bad command line, 1 when a
// RecordingError stops the reading. Records printed before that error stay in the output.
int main(int argc, char** argv) {
  std::string file;
  kvo::record::TextOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--full") {
      options.hexLimit = 0;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      // Only one name is taken: a second one, an empty argument or an unknown option falls through
      // to the usage error.
      file = arg;
    } else {
      std::fputs(USAGE, stderr);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  try {
    const std::vector<uint8_t> bytes = kvo::record::readRecordingFile(file);
    kvo::record::RecordingReader reader(bytes);
    std::printf("%s\n", kvo::record::headerText(reader.header()).c_str());
    // Each session decodes "long*" fields as its connection was opened to.
    const bool headerLongAsInt = reader.header().readOptions & kvo::record::READ_LONG_AS_INT;
    // Indexed by channel code without a bounds check, so codes must stay within 0 to 3. The
    // header's setting holds until a channel's own Opened record replaces it.
    std::array<bool, 4> longAsInt{headerLongAsInt, headerLongAsInt, headerLongAsInt, headerLongAsInt};
    options.name = [](const kvo::record::Record& r) {
      return kvo::dump::nameOf(r.event == kvo::record::Event::ToServer, r.command, r.payload);
    };
    // Captures by reference, so changes the loop below makes to longAsInt reach later decodes.
    options.decode = [&longAsInt](const kvo::record::Record& r) {
      return kvo::dump::decodePayload(r, kvo::messages::longWidth(longAsInt[r.channel.code()]));
    };
    while (auto record = reader.next()) {
      // Runs before the record is printed. An Opened record with an empty payload leaves the
      // channel's current setting in place.
      if (record->event == kvo::record::Event::Opened && !record->payload.empty()) {
        longAsInt[record->channel.code()] = record->payload[0] & kvo::record::READ_LONG_AS_INT;
      }
      std::printf("%s\n", kvo::record::recordText(*record, reader.count(), options).c_str());
    }
  } catch (const kvo::record::RecordingError& e) {
    // Pushes out the buffered records first, so the error follows them when both streams share a
    // terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "kovara-dump: %s: %s\n", file.c_str(), e.what());
    return 1;
  }
  return 0;
}
