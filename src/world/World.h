#pragma once
// The class-level state of the world classes, one copy per variant: the own character and
// companions, the map-loading flags, and the templates received from the server.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "world/Char.h"
#include "world/ItemTemplates.h"
#include "world/MobTemplate.h"
#include "world/NpcTemplate.h"

namespace kvo {

class World {
 public:
  // The own character; created empty on first use.
  std::shared_ptr<Char> myCharz();
  void clearMyChar() { myChar.reset(); }
  std::shared_ptr<Char> myPetz();
  std::shared_ptr<Char> MyPet2z();
  bool isMe(int32_t charId) { return charId == myCharz()->charID; }

  std::shared_ptr<Char> myChar, myPet, myPet2;
  bool isLoadingMap = false;
  bool ischangingMap = false;
  bool isLockKey = false;

  std::vector<MobTemplate> arrMobTemplate;                    // Mob.arrMobTemplate
  std::vector<std::shared_ptr<const NpcTemplate>> arrNpcTemplate;  // Npc.arrNpcTemplate
  ItemTemplates itemTemplates;
  std::map<int32_t, int32_t> effTemplateTypes;  // effect template id -> type
  std::vector<int16_t> idHead, idAvatar;        // Char.idHead / Char.idAvatar
};

}  // namespace kvo
