#pragma once
// Something the drawing or the sound should show once: a numbered server effect, a floating
// text, a sound, an animation. Handlers record them; the game screen consumes them.
#include <cstdint>
#include <string>

namespace kvo {

struct WorldEvent {
  enum class Kind { ServerEffect, FloatingText, Sound, Animation };
  // Colours of floating texts.
  enum Color : int32_t { WHITE = 0, YELLOW = 1, GREEN = 2, RED = 3, ORANGE = 4, CRITICAL = 5, MISS = 6 };
  // Sounds and animations by name.
  static constexpr int32_t SOUND_PICK_ITEM = 1, SOUND_RUN = 2, SOUND_JUMP = 3, SOUND_FALL = 4,
                           SOUND_CLICK = 5, SOUND_HIT = 6, SOUND_LEVEL_UP = 7;
  static constexpr int32_t ANIM_TELEPORT_ARRIVE = 1, ANIM_TELEPORT_LEAVE = 2, ANIM_HIT = 3,
                           ANIM_HURT = 4, ANIM_SKILL = 5, ANIM_DIE = 6, ANIM_DUEL = 7,
                           ANIM_EVENT = 8, ANIM_EVENT_NPC = 9, ANIM_MAP_EFFECT = 10;

  Kind kind = Kind::ServerEffect;
  int32_t id = 0;        // effect, sound or animation number
  int32_t x = 0, y = 0;  // map position
  int32_t charId = -1;   // character it plays on, -1 none
  int32_t mobIndex = -1; // monster it plays on, -1 none
  std::string text;      // floating text
  int32_t color = WHITE;
  int32_t arg = -1;      // animation detail (the ship of a departure ...)
};

}  // namespace kvo
