/*
 * Switches the front variant by recording its tab and adding its scene only when no loaded scene
 * has that name, so switching back does not load it twice.
 */
#include "shell/Management.h"

#include "platform/Engine.h"
#include "platform/base/mSystem.h"

namespace kvo {

bool Management::SceneLoad(std::string_view sceneName) const {
  for (const std::string& loaded : engine_.loadedScenes()) {
    if (loaded == sceneName) return true;
  }
  return false;
}

void Management::ChangeTab(int index) {
  if (index < 0 || index > 1) {
    mSystem::warn("Management.ChangeTab: bad index " + std::to_string(index));
    return;
  }
  tab = tabTypes[index];
  if (!SceneLoad(SceneNames[index])) engine_.loadSceneAdditive(SceneNames[index]);
}

}  // namespace kvo
