/*
 * Gathers the host's variable texts and refills the table; absent callbacks leave an empty address
 * and client type 4.
 */
#include "text/mResources.h"

#include "text/T1.h"

namespace kvo {

void mResources::loadLanguague(int newLanguage) {
  language = static_cast<int8_t>(newLanguage);
  T1::Sources sources;
  if (host_.linkWeb) sources.linkWeb = host_.linkWeb();
  if (host_.clientType) sources.clientType = host_.clientType();
  T1::load(*this, sources);
  if (host_.loaded) host_.loaded();
}

}  // namespace kvo
