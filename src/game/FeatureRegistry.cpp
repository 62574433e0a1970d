/*
 * Passes each call from the client on to the registered features in the order they were added.
 * Events, chat lines and hotkeys stop at the first feature that takes them, so an earlier feature
 * has priority; steps, menu rows, painting and resets reach them all. The list holds plain
 * pointers, so a feature must be removed before it is destroyed.
 */
#include "game/FeatureRegistry.h"

#include <algorithm>

namespace kvo {

bool FeatureRegistry::add(Feature& feature) {
  // Compares names as well as addresses, because find returns the first match and a second feature
  // of the same name could not be reached by it.
  const bool known = std::any_of(features_.begin(), features_.end(), [&](const Feature* f) {
    return f == &feature || f->name() == feature.name();
  });
  if (known) return false;
  features_.push_back(&feature);
  return true;
}

void FeatureRegistry::remove(Feature& feature) {
  // Closes the gap and keeps the order of the rest; a feature that is not in the list changes
  // nothing.
  features_.erase(std::remove(features_.begin(), features_.end(), &feature), features_.end());
}

Feature* FeatureRegistry::find(std::string_view name) const {
  for (Feature* f : features_) {
    if (f->name() == name) return f;
  }
  return nullptr;
}

// The size is read again on each round and an added feature goes to the end, so it is still
// reached unless an earlier one takes the call.
template <class F>
bool FeatureRegistry::untilTaken(F&& f) {
  // By index: a feature may add another while it runs (it is then asked too).
  for (size_t i = 0; i < features_.size(); ++i) {
    if (f(*features_[i])) return true;
  }
  return false;
}

void FeatureRegistry::step() {
  // By index, as in untilTaken: an add from inside a hook may move the vector's storage, which
  // would break a range loop.
  for (size_t i = 0; i < features_.size(); ++i) features_[i]->step();
}

bool FeatureRegistry::publish(const GameEvent& event) {
  return untilTaken([&](Feature& f) { return f.onEvent(event); });
}

bool FeatureRegistry::chatCommand(std::string_view line) {
  return untilTaken([&](Feature& f) { return f.onChatCommand(line); });
}

bool FeatureRegistry::hotkey(InputAction action) {
  return untilTaken([&](Feature& f) { return f.onHotkey(action); });
}

std::vector<MenuRow> FeatureRegistry::menuRows() {
  std::vector<MenuRow> rows;
  // This is a range loop, so a menuRows hook must not add or remove features. Rows appear in the
  // order of registration.
  for (Feature* f : features_) f->menuRows(rows);
  return rows;
}

std::vector<MenuRow> FeatureRegistry::characterMenuRows(int32_t charId) {
  std::vector<MenuRow> rows;
  for (Feature* f : features_) f->characterMenuRows(charId, rows);
  return rows;
}

void FeatureRegistry::paintOverlays(mGraphics& g) {
  for (Feature* f : features_) f->paintOverlay(g);
}

void FeatureRegistry::paintBesideName(mGraphics& g, const Char& c, int nameRight, int nameMidY) {
  for (Feature* f : features_) f->paintBesideName(g, c, nameRight, nameMidY);
}

void FeatureRegistry::dumpState(nlohmann::json& out) const {
  for (const Feature* f : features_) f->dumpState(out);
}

bool FeatureRegistry::holdsMapTaps() const {
  return std::any_of(features_.begin(), features_.end(), [](const Feature* f) { return f->holdsMapTaps(); });
}

void FeatureRegistry::resetToLogin() {
  // By index again, so a feature may add another during the reset.
  for (size_t i = 0; i < features_.size(); ++i) features_[i]->onResetToLogin();
}

void FeatureRegistry::clearPointer() {
  for (size_t i = 0; i < features_.size(); ++i) features_[i]->onClearPointer();
}

}  // namespace kvo
