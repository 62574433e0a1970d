#include "world/SkillPaint.h"

#include <algorithm>

namespace kvo {

SkillPaint::SkillPaint(formats::SkillPaintInfo info, bool air) : info_(std::move(info)), air_(air) {
  info_.frameSteps = std::max<int8_t>(1, info_.frameSteps);
}

bool SkillPaint::step() {
  // A record without frames, or with its hit beyond them, still hits, at its end: the
  // attack must not wait for a picture.
  const bool hit = !hitDone_ && (frame_ >= info_.hitFrame || finished());
  if (finished()) {
    hitDone_ = true;
    return hit;
  }
  if (hit) hitDone_ = true;
  if (++stepInFrame_ >= info_.frameSteps) {
    stepInFrame_ = 0;
    ++frame_;
  }
  return hit;
}

const formats::SkillFrame* SkillPaint::currentFrame() const {
  return finished() ? nullptr : &frames()[static_cast<size_t>(frame_)];
}

int SkillPaint::stepsToHit() const {
  return std::clamp<int>(info_.hitFrame, 0, std::max<int>(0, static_cast<int>(frames().size()) - 1)) * info_.frameSteps + 1;
}

int SkillPaint::length() const { return static_cast<int>(frames().size()) * info_.frameSteps; }

const formats::SkillPaintInfo* findSkillPaint(const std::vector<formats::SkillPaintInfo>& table, int skillId) {
  for (const auto& p : table)
    if (p.id == skillId) return &p;
  return nullptr;
}

}  // namespace kvo
