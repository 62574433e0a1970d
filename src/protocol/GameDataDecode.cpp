#include "protocol/GameDataDecode.h"

namespace kvo {

namespace {

NpcTemplate readNpcTemplate(myReader& d, int32_t id) {
  NpcTemplate t;
  t.npcTemplateId = id;
  t.name = d.readUTF();
  t.headId = d.readShort();
  t.bodyId = d.readShort();
  t.legId = d.readShort();
  const int rows = d.readByte();
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    const int cols = d.readByte();
    for (int c = 0; c < cols; ++c) row.push_back(d.readUTF());
    t.menu.push_back(std::move(row));
  }
  return t;
}

MobTemplate readMobTemplate(myReader& d, int32_t id) {
  MobTemplate t;
  t.mobTemplateId = static_cast<int8_t>(id);
  t.type = d.readByte();
  t.name = d.readUTF();
  t.hp = d.readInt();
  t.rangeMove = d.readByte();
  t.speed = d.readByte();
  t.dartType = d.readByte();
  return t;
}

std::shared_ptr<Skill> readSkill(myReader& d, const std::shared_ptr<SkillTemplate>& t) {
  auto s = std::make_shared<Skill>();
  s->template_ = t;
  s->skillId = d.readShort();
  s->point = d.readByte();
  s->powRequire = d.readLong();
  s->manaUse = d.readShort();
  s->coolDown = d.readInt();
  s->dx = d.readShort();
  s->dy = d.readShort();
  s->maxFight = d.readByte();
  s->damage = d.readShort();
  d.readShort();  // price, shown by the skill panel only
  s->moreInfo = d.readUTF();
  return s;
}

std::shared_ptr<const SkillTemplate> readSkillTemplate(myReader& d, int32_t classId,
                                                 std::vector<std::shared_ptr<Skill>>& skills) {
  auto t = std::make_shared<SkillTemplate>();
  t->classId = classId;
  t->id = d.readByte();
  t->name = d.readUTF();
  t->maxPoint = d.readByte();
  t->manaUseType = d.readByte();
  t->type = d.readByte();
  t->iconId = d.readShort();
  t->damInfo = d.readUTF();
  t->description = d.readUTF();
  const int count = d.readByte();
  for (int i = 0; i < count; ++i) skills.push_back(readSkill(d, t));
  return t;
}

ItemTemplate readItemTemplate(myReader& d, int16_t id) {
  ItemTemplate t;
  t.id = id;
  t.type = d.readByte();
  t.gender = d.readByte();
  t.name = d.readUTF();
  t.description = d.readUTF();
  t.level = d.readByte();
  t.strRequire = d.readInt();
  t.iconID = d.readShort();
  t.part = d.readShort();
  t.isUpToUp = d.readBool();
  return t;
}

}  // namespace

MapTemplatesData decodeMapTemplates(myReader& d) {
  MapTemplatesData out;
  out.version = d.readByte();
  const int maps = d.readUnsignedByte();
  for (int i = 0; i < maps; ++i) out.mapNames.push_back(d.readUTF());
  const int npcs = d.readByte();
  for (int i = 0; i < npcs; ++i) out.npcTemplates.push_back(readNpcTemplate(d, i));
  const int mobs = d.readByte();
  for (int i = 0; i < mobs; ++i) out.mobTemplates.push_back(readMobTemplate(d, i));
  return out;
}

SkillTemplatesData decodeSkillTemplates(myReader& d) {
  SkillTemplatesData out;
  out.version = d.readByte();
  const int options = d.readByte();
  for (int i = 0; i < options; ++i) out.sOptionTemplates.push_back({i, d.readUTF()});
  const int classes = d.readByte();
  for (int c = 0; c < classes; ++c) {
    NClass nClass;
    nClass.classId = c;
    nClass.name = d.readUTF();
    const int templates = d.readByte();
    for (int i = 0; i < templates; ++i)
      nClass.skillTemplates.push_back(readSkillTemplate(d, c, out.skills));
    out.nClasss.push_back(std::move(nClass));
  }
  return out;
}

ItemDataPart decodeItemData(myReader& d) {
  ItemDataPart out;
  out.version = d.readByte();
  out.kind = d.readByte();
  switch (out.kind) {
    case ItemDataPart::KIND_OPTIONS: {
      const int count = d.readUnsignedByte();
      for (int i = 0; i < count; ++i) {
        ItemOptionTemplate t;
        t.id = i;
        t.name = d.readUTF();
        t.type = d.readByte();
        out.options.push_back(std::move(t));
      }
      break;
    }
    case ItemDataPart::KIND_TEMPLATES: {
      const int count = d.readShort();
      for (int i = 0; i < count; ++i)
        out.templates.push_back(readItemTemplate(d, static_cast<int16_t>(i)));
      break;
    }
    case ItemDataPart::KIND_RANGE: {
      const int first = d.readShort();
      const int end = d.readShort();
      for (int id = first; id < end; ++id)
        out.templates.push_back(readItemTemplate(d, static_cast<int16_t>(id)));
      break;
    }
    case ItemDataPart::KIND_HEAD_2FR: {
      const int count = d.readShort();
      for (int i = 0; i < count; ++i) {
        std::vector<int16_t> frames;
        const int len = d.readByte();
        for (int j = 0; j < len; ++j) frames.push_back(d.readShort());
        out.head2Fr.push_back(std::move(frames));
      }
      break;
    }
    default:
      break;
  }
  return out;
}

ByteArray readBlock(myReader& d) {
  const int32_t length = d.readInt();
  if (length < 0) throw StreamError("block length " + std::to_string(length) + " is negative");
  if (length < 2) return {};
  if (length > d.available())
    throw StreamError("block of " + std::to_string(length) + " bytes, only " +
                      std::to_string(d.available()) + " left");
  ByteArray data(static_cast<size_t>(length));
  d.read(data, 0, length);
  return data;
}

}  // namespace kvo
