#include "protocol/handlers/HandlerSupport.h"

#include <algorithm>


namespace kvo::handlers {

namespace {
// Default pictures per class (gender 0..2) for a part the server left at -1.
constexpr int16_t DEFAULT_WEAPON = -1;
constexpr int16_t DEFAULT_BODY[3] = {57, 59, 57};
constexpr int16_t DEFAULT_LEG[3] = {58, 60, 58};
constexpr int EFFECT_TYPE_INVISIBLE_A = 11, EFFECT_TYPE_INVISIBLE_B = 12;

int genderIndex(const Char& ch) { return ch.cgender >= 0 && ch.cgender <= 2 ? ch.cgender : 0; }
}  // namespace

void applyDefaultParts(Char& ch) {
  if (ch.wp == -1) ch.wp = DEFAULT_WEAPON;
  if (ch.body == -1) ch.body = DEFAULT_BODY[genderIndex(ch)];
  if (ch.leg == -1) ch.leg = DEFAULT_LEG[genderIndex(ch)];
}

bool readCharInfo(HandlerContext& c, Message& msg, Char& ch) {
  myReader& r = in(msg);
  ch.clevel = r.readByte();
  ch.isInvisiblez = r.readBool();
  ch.cTypePk = r.readByte();
  ch.nClass = r.readByte();
  ch.cgender = r.readByte();
  ch.head = r.readShort();
  ch.cName = r.readUTF();
  ch.cHP = ch.dHP = msg.readLong();
  ch.cHPShow = ch.cHP;
  if (ch.cHP == 0) ch.statusMe = Char::A_DEAD;
  ch.cHPFull = msg.readLong();
  ch.body = r.readShort();
  ch.leg = r.readShort();
  ch.bag = static_cast<int16_t>(r.readUnsignedByte());
  ch.isShadown = true;
  r.readByte();  // carries nothing
  ch.cx = ch.xSd = r.readShort();
  ch.cy = ch.ySd = r.readShort();
  ch.eff5BuffHp = r.readShort();
  ch.eff5BuffMp = r.readShort();
  int n = r.readByte();
  ch.vEff.removeAllElements();
  auto& types = world(c).effTemplateTypes;
  for (int i = 0; i < n; ++i) {
    EffectChar e;
    e.templateId = r.readByte();
    e.timeStart = r.readInt();
    e.timeLenght = r.readInt();
    e.param = r.readShort();
    auto t = types.find(e.templateId);
    e.type = t == types.end() ? 0 : t->second;
    if (e.type == EFFECT_TYPE_INVISIBLE_A || e.type == EFFECT_TYPE_INVISIBLE_B) ch.isInvisiblez = true;
    ch.vEff.addElement(e);
  }
  applyDefaultParts(ch);
  return true;
}

void readOptions(HandlerContext& c, Message& msg, Item& item, int count) {
  myReader& r = in(msg);
  const ItemTemplates& t = world(c).itemTemplates;
  for (int i = 0; i < count; ++i) {
    ItemOption o;
    o.optionTemplate = t.getOption(r.readUnsignedByte());
    o.param = r.readUnsignedShort();
    item.itemOption.push_back(std::move(o));
  }
}

std::shared_ptr<Item> readItem(HandlerContext& c, Message& msg, bool signedOptionCount) {
  myReader& r = in(msg);
  int16_t templateId = r.readShort();
  if (templateId == -1) return nullptr;
  auto item = std::make_shared<Item>();
  item->template_ = world(c).itemTemplates.get(templateId);
  item->quantity = r.readInt();
  item->info = r.readUTF();
  item->content = r.readUTF();
  int n = signedOptionCount ? r.readByte() : r.readUnsignedByte();
  readOptions(c, msg, *item, n);
  return item;
}

std::vector<std::shared_ptr<Item>> readItems(HandlerContext& c, Message& msg, int count,
                                             bool signedOptionCount) {
  std::vector<std::shared_ptr<Item>> items;
  for (int i = 0; i < count; ++i) {
    auto item = readItem(c, msg, signedOptionCount);
    if (item) item->indexUI = i;
    items.push_back(std::move(item));
  }
  return items;
}

void applyBodyParts(Char& ch) {
  for (const auto& it : ch.arrItemBody) {
    if (!it || !it->template_) continue;
    if (it->type() == Item::TYPE_AO) ch.body = it->template_->part;
    if (it->type() == Item::TYPE_QUAN) ch.leg = it->template_->part;
  }
}

int32_t countHpPotion(const Char& ch) {
  int32_t sum = 0;
  for (const auto& it : ch.arrItemBag)
    if (it && it->type() == Item::TYPE_DAUTHAN) sum += it->quantity;
  return sum;
}

void useSkill(HandlerContext& c, Char& ch, int16_t skillId) {
  std::shared_ptr<Skill> skill;
  for (const auto& s : mapState(c).sks)
    if (s && s->skillId == skillId) skill = s;
  if (!skill) {
    skill = std::make_shared<Skill>();
    skill->skillId = skillId;
  }
  auto sameTemplate = [&](const std::shared_ptr<Skill>& s) {
    if (s->skillId == skillId) return true;
    return s->template_ && skill->template_ && s->template_->id == skill->template_->id;
  };
  auto& v = ch.vSkill.items();
  v.erase(std::remove_if(v.begin(), v.end(), sameTemplate), v.end());
  v.push_back(skill);
  auto& f = ch.vSkillFight.items();
  f.erase(std::remove_if(f.begin(), f.end(), sameTemplate), f.end());
  f.push_back(skill);
  if (!ch.myskill) ch.myskill = skill;
}

void sortSkills(Char& ch) {
  auto byTemplate = [](const std::shared_ptr<Skill>& a, const std::shared_ptr<Skill>& b) {
    int ta = a->template_ ? a->template_->id : a->skillId;
    int tb = b->template_ ? b->template_->id : b->skillId;
    return ta < tb;
  };
  std::stable_sort(ch.vSkill.items().begin(), ch.vSkill.items().end(), byTemplate);
  std::stable_sort(ch.vSkillFight.items().begin(), ch.vSkillFight.items().end(), byTemplate);
}

void addInfo(HandlerContext& c, const std::string& text, int32_t type) {
  mapState(c).info1.addInfo(text, type);
  c.client.infoLine(text);
}

void reachStage(HandlerContext& c, Stage stage) {
  if (c.stage < stage) c.stage = stage;
}

void showOk(HandlerContext& c, const std::string& text) {
  ui(c).showOk(text);
  c.client.showOk(text);
}

void closeDialog(HandlerContext& c) {
  ui(c).closeDialog();
  c.client.closeDialog();
}

std::string signedAmount(const char* sign, int64_t amount) {
  std::string s(sign);
  s.append(std::to_string(amount));
  return s;
}

}  // namespace kvo::handlers
