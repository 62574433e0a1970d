#include "shell/mScreen.h"

namespace kvo {

void mScreen::switchToMe() {}

}  // namespace kvo
