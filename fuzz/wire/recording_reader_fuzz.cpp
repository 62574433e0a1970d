// The recording reader over arbitrary bytes (with a valid header in front half of the time,
// so the records themselves get explored), and the redaction over every payload it yields.
// A record that reads back must encode to exactly the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wire/record/Recording.h"
#include "wire/record/Redaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> bytes;
  if (data[0] & 1) bytes = kvo::record::encodeHeader(kvo::record::Header{"0.1.0", 0, 1, 0});
  bytes.insert(bytes.end(), data + 1, data + size);
  try {
    kvo::record::RecordingReader reader(bytes);
    while (auto record = reader.next()) {
      const auto encoded = kvo::record::encodeRecord(*record);
      if (encoded.size() > bytes.size() - record->offset ||
          std::memcmp(encoded.data(), bytes.data() + record->offset, encoded.size()) != 0) {
        std::abort();
      }
      for (const auto direction : {kvo::Direction::ToServer, kvo::Direction::ToClient}) {
        kvo::record::redactSecrets(direction, record->command, record->payload);
      }
    }
  } catch (const kvo::record::RecordingError&) {
  }
  return 0;
}
