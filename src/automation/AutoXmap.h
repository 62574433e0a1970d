#pragma once
// Route travel of one variant: the switches the transport list and capsule use share.
namespace kvo {

class Main;

class AutoXmap {
 public:
  explicit AutoXmap(Main& main) : main_(main) {}

  // False while travel itself used a capsule: the next transport list is swallowed.
  bool IsShowPanelMapTrans = true;
  bool IsMapTransAsXmap = false;
  // A journey is under way (mob picking waits meanwhile).
  bool IsXmapRunning = false;
  // Route travel's step in the game screen's update.
  void Update() {}

  // The server's transport list has been stored (mapNames, planetNames).
  void ShowPanelMapTrans();
  // A map change whose map information failed: reload the current map locally and end the
  // wait, so the player is never left on a black screen.
  void FixBlackScreen();

 private:
  Main& main_;
};

}  // namespace kvo
