#include "text/mResources.h"

#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Management.h"
#include "text/T1.h"

namespace kvo {

void mResources::loadLanguague(int newLanguage) {
  language = static_cast<int8_t>(newLanguage);
  T1::Sources sources;
  if (main_ != nullptr) {
    sources.linkWeb = main_->management().LinkWeb;
    sources.clientType = main_->gameCanvas().clientType;
  }
  T1::load(*this, sources);
  if (main_ != nullptr) main_->gameCanvas().isLoadRes = true;
}

}  // namespace kvo
