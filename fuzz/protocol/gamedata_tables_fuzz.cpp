// The decoders of the game data: the six tables of -87 and the map, skill and item
// templates of -28/6, 7 and 8. The first byte picks the decoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/GameDataDecode.h"
#include "world/formats/GameDataTables.h"

using namespace kvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  try {
    switch (data[0] % 9) {
      case 0: formats::decodeDarts(rest); break;
      case 1: formats::decodeArrows(rest); break;
      case 2: formats::decodeEffects(rest); break;
      case 3: formats::decodeImages(rest); break;
      case 4: formats::decodeParts(rest); break;
      case 5: formats::decodeSkillPaints(rest); break;
      default: {
        myReader d(ByteArray(rest.begin(), rest.end()));
        if (data[0] % 9 == 6) decodeMapTemplates(d);
        else if (data[0] % 9 == 7) decodeSkillTemplates(d);
        else decodeItemData(d);
      }
    }
  } catch (const formats::FormatError&) {
  } catch (const StreamError&) {
  }
  return 0;
}
