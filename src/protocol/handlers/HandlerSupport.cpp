/*
 * Turns decoded message records into the client's model and holds the small steps that handlers
 * share. A character record is copied into a Char, its effects are typed from the World's tables,
 * and the default pictures are filled in last. Item records go through itemOf, which finds the
 * template and adds the options; the list functions build on it and keep slot positions. The skill
 * functions change the two skill lists of a Char, taking skills from the map state. The rest
 * passes texts and dialogs on to the interface and the client, or guards a value before a handler
 * stores it.
 */
#include "protocol/handlers/HandlerSupport.h"

#include "platform/base/mSystem.h"

#include <algorithm>


namespace kvo::handlers {

namespace {
// Default pictures per class (gender 0..2) for a part the server left at -1.
constexpr int16_t DEFAULT_WEAPON = -1;
// Both tables are indexed by genderIndex, so they need entries for 0, 1 and 2. Gender 1 gets body
// 59 and leg 60; genders 0 and 2 get 57 and 58.
constexpr int16_t DEFAULT_BODY[3] = {57, 59, 57};
constexpr int16_t DEFAULT_LEG[3] = {58, 60, 58};
constexpr int EFFECT_TYPE_INVISIBLE_A = 11, EFFECT_TYPE_INVISIBLE_B = 12;

// A gender outside 0..2 falls back to 0, which keeps the table reads in bounds: 3 or -1 gives
// entry 0, so body 57.
int genderIndex(const Char& ch) { return ch.cgender >= 0 && ch.cgender <= 2 ? ch.cgender : 0; }
}  // namespace

// The gender must be set before this call, as it picks the table entry. Parts other than -1 are
// left alone, so a second call changes nothing.
void applyDefaultParts(Char& ch) {
  if (ch.wp == -1) ch.wp = DEFAULT_WEAPON;
  if (ch.body == -1) ch.body = DEFAULT_BODY[genderIndex(ch)];
  if (ch.leg == -1) ch.leg = DEFAULT_LEG[genderIndex(ch)];
}

// Overwrites the fields of an existing Char, so it serves for a new character as well as for one
// already known. The order matters in two places: isInvisiblez is copied before the effects may
// raise it, and gender, body and leg are copied before the defaults are chosen.
void applyCharRecord(HandlerContext& c, const messages::CharacterRecord& record, Char& ch) {
  ch.clevel = record.clevel;
  ch.isInvisiblez = record.isInvisiblez;
  ch.cTypePk = record.cTypePk;
  ch.nClass = record.nClass;
  ch.cgender = record.cgender;
  ch.head = record.head;
  ch.cName = record.cName;
  ch.cHP = ch.dHP = record.cHP;
  ch.cHPShow = ch.cHP;
  // Zero HP marks the character dead. Any other HP leaves statusMe as it was, so this function
  // does not bring a dead character back by itself.
  if (ch.cHP == 0) ch.statusMe = Char::A_DEAD;
  ch.cHPFull = record.cHPFull;
  ch.body = record.body;
  ch.leg = record.leg;
  ch.bag = record.bag;
  ch.isShadown = true;
  // The position is written to both pairs, cx/cy and xSd/ySd, so they agree after a record is
  // applied.
  ch.cx = ch.xSd = record.cx;
  ch.cy = ch.ySd = record.cy;
  ch.eff5BuffHp = record.eff5BuffHp;
  ch.eff5BuffMp = record.eff5BuffMp;
  // Emptied first because the loop below appends; without this a second record would add its
  // effects to those of the first.
  ch.vEff.removeAllElements();
  const auto& types = world(c).effTemplateTypes;
  for (const auto& entry : record.effects) {
    EffectChar e;
    e.templateId = entry.templateId;
    e.timeStart = entry.timeStart;
    e.timeLenght = entry.timeLenght;
    e.param = entry.param;
    auto t = types.find(e.templateId);
    // An effect id missing from the table gets type 0, which is neither of the two invisible
    // types, so it is listed without hiding the character.
    e.type = t == types.end() ? 0 : t->second;
    // Effects can switch invisibility on but not off: a record with the flag false and an effect
    // of type 12 ends up invisible, while a flag already true stays true without such an effect.
    if (e.type == EFFECT_TYPE_INVISIBLE_A || e.type == EFFECT_TYPE_INVISIBLE_B) ch.isInvisiblez = true;
    ch.vEff.addElement(e);
  }
  // Must come after the copies above. With gender 1 and body and leg both -1 in the record, the
  // character ends with body 59 and leg 60.
  applyDefaultParts(ch);
}

namespace {

// Appends to the options the item already has and keeps the order of the entries. It does not
// clear the list, so filling the same item twice would leave both sets on it.
void addOptions(HandlerContext& c, Item& item, const std::vector<messages::ItemOptionEntry>& options) {
  const ItemTemplates& t = world(c).itemTemplates;
  for (const auto& entry : options) {
    ItemOption o;
    // An option the templates do not name is kept by its id: the panel shows its value.
    if (!t.itemOptionTemplates.count(entry.templateId))
      mSystem::logLoiNong("Item.options", "unknown item option " + std::to_string(entry.templateId));
    o.optionTemplate = t.getOption(entry.templateId);
    o.param = entry.param;
    item.itemOption.push_back(std::move(o));
  }
}

}  // namespace

// The whole option list is read before addOptions starts, so a payload that ends early throws with
// the item still unchanged. The exception goes on to the caller.
void readOptions(HandlerContext& c, Message& msg, Item& item) {
  addOptions(c, item, messages::readItemOptions(in(msg)));
}

std::shared_ptr<Item> itemOf(HandlerContext& c, const messages::ItemRecord& record) {
  // Empty records return before the template lookup, so callers must expect null among the items.
  if (record.empty()) return nullptr;
  auto item = std::make_shared<Item>();
  item->template_ = world(c).itemTemplates.get(record.templateId);
  item->quantity = record.quantity;
  item->info = record.info;
  item->content = record.content;
  addOptions(c, *item, record.options);
  return item;
}

// Gives one entry per record, so an index in the result is the index in the message. For a full,
// an empty and a full record the result has size 3, with null in the middle and indexUI 0 and 2 on
// the others.
std::vector<std::shared_ptr<Item>> itemsOf(HandlerContext& c, const std::vector<messages::ItemRecord>& records) {
  std::vector<std::shared_ptr<Item>> items;
  for (size_t i = 0; i < records.size(); ++i) {
    auto item = itemOf(c, records[i]);
    // Set before the push below, which moves the pointer away and leaves the local one null.
    if (item) item->indexUI = static_cast<int32_t>(i);
    items.push_back(std::move(item));
  }
  return items;
}

// Reads into a local vector and assigns the list only once the records are complete, which is what
// keeps the old list whole on a short payload. On success the old list is replaced, not merged.
void readItemsInto(HandlerContext& c, Message& msg, int count, std::vector<std::shared_ptr<Item>>& list) {
  std::vector<messages::ItemRecord> records;
  // Covers the reading alone and catches only StreamError; other exceptions, and those from
  // building the items, reach the caller.
  try {
    records = messages::readItemRecords(in(msg), count);
  } catch (const StreamError& e) {
    mSystem::logLoiNong("Controller.readItems", "item list of " + std::to_string(count) +
                                                    " cut short, the old one kept: " + e.what());
    return;
  }
  list = itemsOf(c, records);
}

// Goes through the worn items in slot order, so a later item of the same type wins. Without an
// item of a type the picture keeps its value, and a -1 there is still for applyDefaultParts to
// fill.
void applyBodyParts(Char& ch) {
  for (const auto& it : ch.arrItemBody) {
    // Empty slots are null, and an item without a template has no part to read.
    if (!it || !it->template_) continue;
    if (it->type() == Item::TYPE_AO) ch.body = it->template_->part;
    if (it->type() == Item::TYPE_QUAN) ch.leg = it->template_->part;
  }
}

// Empty slots are skipped and an empty bag gives 0. Stacks of 5 and 10 with a gap between them
// give 15.
int32_t countHpPotion(const Char& ch) {
  int32_t sum = 0;
  for (const auto& it : ch.arrItemBag)
    if (it && it->type() == Item::TYPE_DAUTHAN) sum += it->quantity;
  return sum;
}

// Puts the skill at the end of both lists after removing what it replaces; sortSkills restores the
// order. The entries already in the lists must not be null, as the comparison reads them directly.
// The Skill found in the map state is shared, not copied, so a change to it shows in both places.
void useSkill(HandlerContext& c, Char& ch, int16_t skillId) {
  std::shared_ptr<Skill> skill;
  for (const auto& s : mapState(c).sks)
    if (s && s->skillId == skillId) skill = s;
  // An id the map state does not know still gives a skill that carries the id, so the character's
  // lists do not miss it.
  if (!skill) {
    skill = std::make_shared<Skill>();
    skill->skillId = skillId;
  }
  // Two skills count as the same if their ids match or both have templates with equal ids.
  // Learning skill 15 of template 2 removes skill 14 of template 2 but leaves skill 30 of template
  // 3. If either lacks a template, the skill id alone decides.
  auto sameTemplate = [&](const std::shared_ptr<Skill>& s) {
    if (s->skillId == skillId) return true;
    return s->template_ && skill->template_ && s->template_->id == skill->template_->id;
  };
  auto& v = ch.vSkill.items();
  // Removal comes before the push because the new skill matches its own test and would be erased
  // again.
  v.erase(std::remove_if(v.begin(), v.end(), sameTemplate), v.end());
  v.push_back(skill);
  auto& f = ch.vSkillFight.items();
  f.erase(std::remove_if(f.begin(), f.end(), sameTemplate), f.end());
  f.push_back(skill);
  // Fills an empty selection only; a skill already selected stays selected.
  if (!ch.myskill) ch.myskill = skill;
}

// Orders both lists by template id, with the skill id standing in where there is no template.
// Templates 4 and 1 plus a bare skill 2 come out as 1, 2, 4. The sort is stable, so equal keys
// keep their order. Entries must not be null.
void sortSkills(Char& ch) {
  auto byTemplate = [](const std::shared_ptr<Skill>& a, const std::shared_ptr<Skill>& b) {
    int ta = a->template_ ? a->template_->id : a->skillId;
    int tb = b->template_ ? b->template_->id : b->skillId;
    return ta < tb;
  };
  std::stable_sort(ch.vSkill.items().begin(), ch.vSkill.items().end(), byTemplate);
  std::stable_sort(ch.vSkillFight.items().begin(), ch.vSkillFight.items().end(), byTemplate);
}

// The client port sees the text first. If its infoLine returns true the text is taken there and
// does not reach info1.
void addInfo(HandlerContext& c, const std::string& text, int32_t type) {
  if (!c.client.infoLine(text)) mapState(c).info1.addInfo(text, type);
}

// Relies on the order of the Stage values, so a new stage has to be placed where it belongs in
// that order. Asking for the current or an earlier stage does nothing.
void reachStage(HandlerContext& c, Stage stage) {
  if (c.stage < stage) c.stage = stage;
}

void showOk(HandlerContext& c, const std::string& text) {
  ui(c).showOk(text);
  c.client.showOk(text);
}

// Tells both sides, as showOk does; telling just one would leave the recorded dialog and the one
// on the canvas in different states.
void closeDialog(HandlerContext& c) {
  ui(c).closeDialog();
  c.client.closeDialog();
}

// The sign is put in front as given and is not worked out from the amount, so callers pass the
// magnitude: "-" with 5 gives "-5", while "-" with -5 would give "--5". The sign must not be null.
std::string signedAmount(const char* sign, int64_t amount) {
  std::string s(sign);
  s.append(std::to_string(amount));
  return s;
}

// Zero passes, as it is the HP of a dead character; -1 is the first value refused. This only tests
// and logs, so the caller has to stop on false before it stores the value.
bool acceptedHp(int64_t hp, const char* place) {
  if (hp >= 0) return true;
  mSystem::logLoiNong(place, "negative HP " + std::to_string(hp) + " ignored");
  return false;
}

}  // namespace kvo::handlers
