#pragma once
// Decoders of the versioned game data the server sends after login (map, skill and item
// templates): the wire structs (wire/messages/GameDataParts.h) turned into the model's
// templates. They only read: applying the result to a variant is GameData's job, so the
// same code serves the network and the stored records, and fuzzing needs no variant.
// Every decoder throws StreamError on a short or malformed payload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/messages/GameDataParts.h"
#include "wire/myReader.h"
#include "world/ItemOptionTemplate.h"
#include "world/ItemTemplate.h"
#include "world/MobTemplate.h"
#include "world/NpcTemplate.h"
#include "world/MapState.h"
#include "world/Skill.h"
#include "world/SkillTemplate.h"

namespace kvo {

// -28/6 after the sub-command byte.
struct MapTemplatesData {
  int8_t version = 0;
  std::vector<std::string> mapNames;
  std::vector<NpcTemplate> npcTemplates;
  std::vector<MobTemplate> mobTemplates;
};
MapTemplatesData decodeMapTemplates(myReader& d);

struct SkillOptionTemplate {
  int32_t id = 0;
  std::string name;
};

// -28/7 after the sub-command byte.
struct SkillTemplatesData {
  int8_t version = 0;
  std::vector<SkillOptionTemplate> sOptionTemplates;
  std::vector<NClass> nClasss;
  std::vector<std::shared_ptr<Skill>> skills;  // every skill of every template, in order
};
SkillTemplatesData decodeSkillTemplates(myReader& d);

// -28/8 after the sub-command byte.
struct ItemDataPart {
  static constexpr int8_t KIND_OPTIONS = messages::ItemData::KIND_OPTIONS,
                          KIND_TEMPLATES = messages::ItemData::KIND_TEMPLATES,
                          KIND_RANGE = messages::ItemData::KIND_RANGE,
                          KIND_HEAD_2FR = messages::ItemData::KIND_HEAD_2FR;
  int8_t version = 0;
  int8_t kind = 0;
  std::vector<ItemOptionTemplate> options;  // kind 0
  std::vector<ItemTemplate> templates;      // kinds 1 and 2
  std::vector<std::vector<int16_t>> head2Fr;  // kind 100
};
ItemDataPart decodeItemData(myReader& d);

}  // namespace kvo
