#pragma once
// A non-player character of the current map.
#include <cstdint>
#include <memory>

#include "world/Char.h"
#include "world/NpcTemplate.h"

namespace kvo {

class Npc : public Char {
 public:
  // Shop kinds.
  static constexpr int8_t BINH_KHI = 0, PHONG_CU = 1, TRANG_SUC = 2, DUOC_PHAM = 3,
                          TAP_HOA = 4, THU_KHO = 5, DA_LUYEN = 6;

  std::shared_ptr<const NpcTemplate> template_;
  int32_t npcId = 0;
  bool isFocus = false, isHide = false;
  int32_t sys = 0;
  int8_t npcStatus = 0;
  int16_t avatar = 0;  // portrait shown in its dialogs

  int32_t templateId() const { return template_ ? template_->npcTemplateId : npcId; }
};

}  // namespace kvo
