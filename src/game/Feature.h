#pragma once
// A feature of its own inside one variant (the automation, voice chat, the state dump's play
// fields, ...): what the client drives it with. Every hook has a default that does nothing,
// so a feature overrides only what it takes part in. Features are registered with the
// variant's FeatureRegistry, which calls them in the order they were added.
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameEvents.h"
#include "game/InputAction.h"

namespace kvo {

class Char;
class mGraphics;

// A row a feature adds to the game's menu: its caption and what choosing it does.
struct MenuRow {
  std::string caption;
  std::function<void()> choose;
};

class Feature {
 public:
  virtual ~Feature() = default;

  // The name the feature goes by in logs and in the registry.
  virtual std::string_view name() const = 0;

  // One step of the game screen, before the world's objects move.
  virtual void step() {}
  // An event of the game; true when the feature consumed it (later features do not see it,
  // and the client leaves out what it would otherwise do with it).
  virtual bool onEvent(const GameEvent& /*event*/) { return false; }
  // A chat line the player entered; true when it was the feature's command.
  virtual bool onChatCommand(std::string_view /*line*/) { return false; }
  // A hotkey's action on the game screen; true when the feature took it.
  virtual bool onHotkey(InputAction /*action*/) { return false; }
  // Rows the feature adds to the game's menu (the options tab of the side panel).
  virtual void menuRows(std::vector<MenuRow>& /*rows*/) {}
  // Rows the feature adds to the menu offered on another character (by its char id).
  virtual void characterMenuRows(int32_t /*charId*/, std::vector<MenuRow>& /*rows*/) {}
  // Drawn over the game screen after the client, in screen coordinates.
  virtual void paintOverlay(mGraphics& /*g*/) {}
  // Drawn beside a character's name on the map (a mark of the feature's), given the right
  // end and the middle of the drawn name in map coordinates.
  virtual void paintBesideName(mGraphics& /*g*/, const Char& /*c*/, int /*nameRight*/, int /*nameMidY*/) {}
  // Adds the feature's part of the variant's state dump.
  virtual void dumpState(nlohmann::json& /*out*/) const {}
  // A panel of the feature is open: taps on the map do not walk.
  virtual bool holdsMapTaps() const { return false; }
  // The client went back to the login screen.
  virtual void onResetToLogin() {}
  // The canvas forgot the pointer's state (taps, presses).
  virtual void onClearPointer() {}
};

}  // namespace kvo
