#pragma once
// A running skill animation of a character, from the skill paint table of the game data
// (the record of the skill's id): the frames of its ground or air form, each shown for the
// table's steps per frame, and the step on which the hit frame begins. A character's attack
// leaves at its hit (Char::updateSkillPaint), not at the key press.
#include <cstdint>
#include <vector>

#include "world/formats/GameDataTables.h"

namespace kvo {

class SkillPaint {
 public:
  // The animation of that record; `air` picks the air frames.
  SkillPaint(formats::SkillPaintInfo info, bool air);

  // One logic step: true on the step its hit frame begins (once; at its end for a record
  // whose hit lies beyond its frames).
  bool step();
  bool finished() const { return frame_ >= static_cast<int>(frames().size()); }
  // The frame being shown, null once finished.
  const formats::SkillFrame* currentFrame() const;
  int frame() const { return frame_; }
  bool air() const { return air_; }
  const formats::SkillPaintInfo& info() const { return info_; }
  // Logic steps from the start to the hit, and in all.
  int stepsToHit() const;
  int length() const;

 private:
  const std::vector<formats::SkillFrame>& frames() const { return air_ ? info_.air : info_.ground; }

  formats::SkillPaintInfo info_;
  bool air_ = false;
  int frame_ = 0, stepInFrame_ = 0;
  bool hitDone_ = false;
};

// The record of that skill id in the table, or null.
const formats::SkillPaintInfo* findSkillPaint(const std::vector<formats::SkillPaintInfo>& table, int skillId);

}  // namespace kvo
