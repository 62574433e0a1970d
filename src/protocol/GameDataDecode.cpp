/*
 * Turns the parsed wire structs of the map, skill and item payloads into the templates the game
 * model uses. Each decoder first lets its wire struct read from the stream, then copies or moves
 * the fields into a fresh result that it returns by value. Nothing outside that result is changed,
 * so an exception thrown halfway leaves only the reader advanced. Ids of NPCs, monsters, options,
 * classes and items come from list positions, so the order of the received lists must be kept.
 */
#include "protocol/GameDataDecode.h"

#include "wire/messages/GameDataParts.h"

namespace kvo {

namespace {

NpcTemplate npcTemplateOf(int32_t id, messages::NpcTemplateEntry&& e) {
  NpcTemplate t;
  t.npcTemplateId = id;
  t.name = std::move(e.name);
  t.headId = e.head;
  t.bodyId = e.body;
  t.legId = e.leg;
  t.menu = std::move(e.menu);
  return t;
}

MobTemplate mobTemplateOf(int32_t id, messages::MobTemplateEntry&& e) {
  MobTemplate t;
  t.mobTemplateId = static_cast<int8_t>(id);
  t.type = e.type;
  t.name = std::move(e.name);
  t.hp = e.hp;
  t.rangeMove = e.rangeMove;
  t.speed = e.speed;
  t.dartType = e.dartType;
  return t;
}

// Builds one level of a skill. The levels of a template hold the same shared template object, so
// it stays alive as long as one of its skills does.
std::shared_ptr<Skill> skillOf(const messages::SkillLevel& l, const std::shared_ptr<SkillTemplate>& t) {
  auto s = std::make_shared<Skill>();
  s->template_ = t;
  s->skillId = l.id;
  s->point = l.point;
  s->powRequire = l.powerRequire;
  s->manaUse = l.manaUse;
  s->coolDown = l.coolDown;
  s->dx = l.dx;
  s->dy = l.dy;
  s->maxFight = l.maxFight;
  s->damage = l.damage;  // the price is shown by the skill panel only
  s->moreInfo = l.moreInfo;
  return s;
}

// Appends the template's levels to the caller's list, which keeps growing across templates and
// classes: after one template with 7 levels, the next one's first level lands at index 7.
std::shared_ptr<const SkillTemplate> skillTemplateOf(int32_t classId, const messages::SkillTemplateEntry& e,
                                                     std::vector<std::shared_ptr<Skill>>& skills) {
  auto t = std::make_shared<SkillTemplate>();
  t->classId = classId;
  t->id = e.id;
  t->name = e.name;
  t->maxPoint = e.maxPoint;
  t->manaUseType = e.manaUseType;
  t->type = e.type;
  t->iconId = e.iconId;
  t->damInfo = e.damInfo;
  t->description = e.description;
  for (const auto& l : e.levels) skills.push_back(skillOf(l, t));
  return t;
}

ItemTemplate itemTemplateOf(int16_t id, messages::ItemTemplateEntry&& e) {
  ItemTemplate t;
  t.id = id;
  t.type = e.type;
  t.gender = e.gender;
  t.name = std::move(e.name);
  t.description = std::move(e.description);
  t.level = e.level;
  t.strRequire = e.strRequire;
  t.iconID = e.iconID;
  t.part = e.part;
  t.isUpToUp = e.isUpToUp;
  return t;
}

}  // namespace

MapTemplatesData decodeMapTemplates(myReader& d) {
  messages::MapTemplates m;
  m.read(d);
  MapTemplatesData out;
  out.version = m.version;
  out.mapNames = std::move(m.mapNames);
  for (size_t i = 0; i < m.npcTemplates.size(); ++i)
    out.npcTemplates.push_back(npcTemplateOf(static_cast<int32_t>(i), std::move(m.npcTemplates[i])));
  for (size_t i = 0; i < m.mobTemplates.size(); ++i)
    out.mobTemplates.push_back(mobTemplateOf(static_cast<int32_t>(i), std::move(m.mobTemplates[i])));
  return out;
}

SkillTemplatesData decodeSkillTemplates(myReader& d) {
  messages::SkillTemplates m;
  m.read(d);
  SkillTemplatesData out;
  out.version = m.version;
  for (size_t i = 0; i < m.skillOptions.size(); ++i)
    out.sOptionTemplates.push_back({static_cast<int32_t>(i), std::move(m.skillOptions[i])});
  // The class index becomes classId and is copied into the class's skill templates.
  for (size_t c = 0; c < m.classes.size(); ++c) {
    NClass nClass;
    nClass.classId = static_cast<int32_t>(c);
    nClass.name = std::move(m.classes[c].name);
    for (const auto& t : m.classes[c].skills)
      nClass.skillTemplates.push_back(skillTemplateOf(nClass.classId, t, out.skills));
    out.nClasss.push_back(std::move(nClass));
  }
  return out;
}

ItemDataPart decodeItemData(myReader& d) {
  messages::ItemData m;
  m.read(d);
  ItemDataPart out;
  out.version = m.version;
  out.kind = m.kind;
  for (size_t i = 0; i < m.options.size(); ++i) {
    ItemOptionTemplate t;
    t.id = static_cast<int32_t>(i);
    t.name = std::move(m.options[i].name);
    t.type = m.options[i].type;
    out.options.push_back(std::move(t));
  }
  // Only a range payload starts its ids at m.first; otherwise they start at 0. With first = 500
  // the third template (i = 2) gets id 502.
  const int first = m.kind == ItemDataPart::KIND_RANGE ? m.first : 0;
  for (size_t i = 0; i < m.templates.size(); ++i)
    out.templates.push_back(itemTemplateOf(static_cast<int16_t>(first + static_cast<int>(i)), std::move(m.templates[i])));
  out.head2Fr = std::move(m.head2Fr);
  return out;
}

}  // namespace kvo
