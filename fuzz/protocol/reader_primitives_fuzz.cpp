// Every read primitive over arbitrary payloads: the first byte picks the order of reads.
#include <cstddef>
#include <cstdint>

#include "wire/Message.h"

using namespace kvo;

// The first byte does triple duty: command, starting choice, and, through its top bit, longAsInt.
// With a single input byte the payload is empty and the loop never runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ReadOptions options;
  options.longAsInt = (data[0] & 0x80) != 0;
  Message m(static_cast<int8_t>(data[0]), ByteArray(data + 1, data + size), &options);
  myReader& r = m.reader();
  uint32_t choice = data[0];
  // The 64-step cap ends the loop even when steps such as mark and reset use up no bytes.
  for (int step = 0; step < 64 && r.available() > 0; ++step) {
    try {
      switch (choice % 13) {
        case 0: r.readSByte(); break;
        case 1: r.readUnsignedByte(); break;
        case 2: r.readBool(); break;
        case 3: r.readShort(); break;
        case 4: r.readUnsignedShort(); break;
        case 5: r.readInt(); break;
        case 6: r.readLong(); break;
        case 7: r.readUTF(); break;
        case 8: m.readLong(); break;
        case 9: {
          // Half of what remains plus one still fits: 10 bytes left asks for 6, 1 left asks for 1.
          ByteArray block(static_cast<size_t>(r.available() / 2 + 1));
          r.readFully(block);
          break;
        }
        case 10: {
          ByteArray block(4);
          r.read(block, static_cast<int>(choice % 5), static_cast<int>(choice % 3));
          break;
        }
        case 11: r.mark(0); break;
        case 12: r.reset(); break;
      }
    } catch (const StreamError&) {
    }
    // Mixing in posRead makes the next pick depend on how far the reads got; the unsigned
    // arithmetic wraps harmlessly.
    choice = choice * 1103515245u + 12345u + static_cast<uint32_t>(r.posRead);
  }
  return 0;
}
