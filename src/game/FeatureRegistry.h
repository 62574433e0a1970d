#pragma once
// The features of one variant, in the order they were added. The registry does not own
// them: whoever adds a feature removes it before the feature goes.
#include <string_view>
#include <vector>

#include "game/Feature.h"

namespace kvo {

class FeatureRegistry {
 public:
  // Adds `feature` after the others; false (and nothing added) when it or a feature of the
  // same name is already there.
  bool add(Feature& feature);
  void remove(Feature& feature);
  Feature* find(std::string_view name) const;
  const std::vector<Feature*>& features() const { return features_; }

  void step();
  // True when a feature consumed the event; the features after it do not see it.
  bool publish(const GameEvent& event);
  bool chatCommand(std::string_view line);
  bool hotkey(InputAction action);
  std::vector<MenuRow> menuRows();
  std::vector<MenuRow> characterMenuRows(int32_t charId);
  void paintOverlays(mGraphics& g);
  void paintBesideName(mGraphics& g, const Char& c, int nameRight, int nameMidY);
  void dumpState(nlohmann::json& out) const;
  bool holdsMapTaps() const;
  void resetToLogin();
  void clearPointer();

 private:
  template <class F>
  bool untilTaken(F&& f);

  std::vector<Feature*> features_;
};

}  // namespace kvo
