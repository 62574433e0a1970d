/*
 * Test doubles for what a canvas drives: a screen, a layer and an action listener that note calls
 * in public fields for the test to read. The screen also throws from update() or paint() once the
 * matching message is set, which lets a test see how the caller takes a failure.
 */
#pragma once
// Screens and layers that record what the canvas gives them.
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/CanvasLayer.h"
#include "shell/mScreen.h"

namespace kvo::test {

class RecordingScreen : public mScreen {
 public:
  using mScreen::mScreen;
  void keyPress(int keyCode) override { keys.push_back(keyCode); }
  void update() override {
    // Counted before the throw, so a failing update still shows in the count.
    ++updates;
    if (!throwOnUpdate.empty()) throw std::runtime_error(throwOnUpdate);
  }
  void updateKey() override {
    ++keyPasses;
    mScreen::updateKey();
  }
  void paint(mGraphics& g) override {
    if (!throwOnPaint.empty()) throw std::runtime_error(throwOnPaint);
    mScreen::paint(g);
  }

  std::vector<int> keys;
  int updates = 0, keyPasses = 0;
  std::string throwOnUpdate, throwOnPaint;
};

class FakeLayer : public CanvasLayer {
 public:
  bool isShown() const override { return shown; }
  void update() override { ++updates; }
  void paint(mGraphics&) override {}
  bool shown = true;
  int updates = 0;
};

// Counts the actions it receives.
class RecordingListener : public IActionListener {
 public:
  void perform(int32_t idAction, const std::any&) override { actions.push_back(idAction); }
  std::vector<int32_t> actions;
};

}  // namespace kvo::test
