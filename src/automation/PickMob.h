#pragma once
// Mob picking automation of one variant: its switches (the picking itself runs in the
// game screen's step).
namespace kvo {

class Main;

class PickMob {
 public:
  explicit PickMob(Main& main) : main_(main) {}

  bool tanSat = false;    // massacre of monsters
  bool tsPlayer = false;  // massacre of players
  // The picking step in the game screen's update.
  void Update() {}

 private:
  [[maybe_unused]] Main& main_;
};

}  // namespace kvo
