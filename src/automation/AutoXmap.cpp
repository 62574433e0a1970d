#include "automation/AutoXmap.h"

#include "protocol/Controller.h"
#include "shell/Main.h"
#include "protocol/MapLoader.h"

namespace kvo {

void AutoXmap::ShowPanelMapTrans() {
  if (!IsShowPanelMapTrans) {
    // The list answers travel's own capsule: tell travel it has arrived.
    IsShowPanelMapTrans = true;
    return;
  }
  IsMapTransAsXmap = false;
  main_.controller().ui().panel = "mapTrans";
}

void AutoXmap::FixBlackScreen() { main_.mapLoader().fixBlackScreen(); }

}  // namespace kvo
