#pragma once
// The switches of route travel that the transport panel, the capsule use and the other
// automation features share (AutoXmap holds them).
namespace kvo {

struct XmapSwitches {
  // A journey is under way (mob picking waits meanwhile).
  bool IsXmapRunning = false;
  // The transport panel lists travel's destinations, not the server's capsule list.
  bool IsMapTransAsXmap = false;
  // False while travel itself used a capsule: the next transport list is swallowed.
  bool IsShowPanelMapTrans = true;
  // Travel may use the normal (193) and the VIP (194) capsule.
  bool IsUseCapsuleNormal = true;
  bool IsUseCapsuleVip = true;
  // The map the transport panel was last used from (the capsule's way back), -1 none.
  int IdMapCapsuleReturn = -1;
};

}  // namespace kvo
