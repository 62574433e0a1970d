/*
 * Trims the image cache by checking vKeysLast against vKeysNew.
 */
#include "world/BgItem.h"

#include <algorithm>

namespace kvo {

void BgItemImages::cleanUp() {
  auto unused = [this](const std::string& key) {
    return std::find(vKeysNew.begin(), vKeysNew.end(), key) == vKeysNew.end();
  };
  for (const auto& key : vKeysLast) {
    if (!unused(key)) continue;
    imgNew.erase(key);
    imgNew.erase(key + "blend1");
    imgNew.erase(key + "blend3");
  }
  // Runs after the loop, which still needs the dropped keys to find their images.
  vKeysLast.erase(std::remove_if(vKeysLast.begin(), vKeysLast.end(), unused), vKeysLast.end());
}

void BgItemImages::clear() { imgNew.clear(); }

}  // namespace kvo
