#include "automation/AutoXmap.h"

#include "protocol/handlers/ServerUi.h"

namespace kvo {

bool AutoXmap::onEvent(const GameEvent& event) {
  if (std::holds_alternative<event::MapTransportList>(event)) ShowPanelMapTrans();
  return false;
}

void AutoXmap::ShowPanelMapTrans() {
  if (!IsShowPanelMapTrans) {
    // The list answers travel's own capsule: tell travel it has arrived.
    IsShowPanelMapTrans = true;
    return;
  }
  IsMapTransAsXmap = false;
  ui_.panel = "mapTrans";
}

}  // namespace kvo
