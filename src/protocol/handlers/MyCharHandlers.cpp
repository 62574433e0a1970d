// The own character: the complete record, stats, money, gains, death and revival.
#include <cstdlib>

#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "wire/messages/OwnCharacter.h"
#include "world/formats/FightRules.h"

namespace kvo::handlers {

namespace {

const char* const LEARN_SKILL_CAPTION = "Bạn vừa học được ";
// Template ids that meSkillLearnt takes in without a message: the skill is still added and sorted,
// only the notice is left out.
constexpr int SILENT_SKILL_TEMPLATES[] = {0, 14, 28};

// Both death states count as dead here. meSkills uses this to hold back its refill and meMp to
// leave MP alone.
bool deadState(const Char& ch) { return ch.statusMe == Char::A_DEAD || ch.statusMe == Char::A_DEADFLY; }

// Shared by the gain handlers, which call it after adding the amount to their totals. It only
// shows the text and changes no balance.
void floatYellow(HandlerContext& c, const Char& ch, int64_t amount) {
  mapState(c).floatText(signedAmount("+", amount), WorldEvent::YELLOW, ch.cx, ch.cy);
}

// Rebuilds both skill lists instead of merging into them, so a skill missing from the ids is gone
// afterwards. The selected skill is dropped as well, since it could otherwise still point at a
// skill from the old lists. Sorting runs once, after the last id is in.
void learnSkills(HandlerContext& c, Char& mine, const std::vector<int16_t>& skillIds) {
  mine.vSkill.removeAllElements();
  mine.vSkillFight.removeAllElements();
  mine.myskill.reset();
  for (int16_t id : skillIds) useSkill(c, mine, id);
  sortSkills(mine);
}

// The skill ids of -30/0 and -30/2: count (byte), shorts.
std::vector<int16_t> readSkillIds(Message& msg) {
  std::vector<int16_t> ids;
  // The count runs down to zero, so 3 reads three shorts, and a zero or negative count reads none
  // and gives an empty list.
  for (int n = in(msg).readByte(); n > 0; --n) ids.push_back(in(msg).readShort());
  return ids;
}

}  // namespace

// -30/0: the complete own character, as after login.
void meCharFull(HandlerContext& c, Message& msg) {
  // The whole record is decoded before any field below is changed, so the order of the assignments
  // is free of the wire order.
  const auto own = decode<messages::OwnCharacter>(msg);
  reachStage(c, Stage::InGame);
  MapState& ms = mapState(c);
  auto mine = me(c);
  // Characters, ground items, radar ids and timed items held from before are dropped first, so
  // none of them mixes with the new record.
  ms.radaList.clear();
  ms.vCharInMap.removeAllElements();
  ms.vItemMap.removeAllElements();
  mine->vItemTime.clear();

  mine->charID = own.charID;
  mine->ctaskId = own.ctaskId;
  mine->cgender = own.cgender;
  mine->head = own.head;
  mine->cName = own.cName;
  mine->cPk = own.cPk;
  mine->cTypePk = own.cTypePk;
  mine->cPower = own.cPower;
  mine->eff5BuffHp = own.eff5BuffHp;
  mine->eff5BuffMp = own.eff5BuffMp;
  mine->nClass = own.nClass;
  learnSkills(c, *mine, own.skills);
  mine->xu = own.xu;
  mine->luongKhoa = own.luongKhoa;
  mine->luong = own.luong;
  // The money strings are rebuilt only once all three amounts are in place; an earlier call would
  // work from a mix of old and new ones.
  mine->refreshMoneyStrings();
  mine->arrItemBody = itemsOf(c, own.body);
  // The call gets nothing but the character, so the worn items must already be stored in it. The
  // potion count below depends on the new bag in the same way.
  applyBodyParts(*mine);
  mine->arrItemBag = itemsOf(c, own.bag);
  ms.hpPotion = countHpPotion(*mine);
  mine->arrItemBox = itemsOf(c, own.box);
  mine->statusMe = Char::A_FALL;
  // Every player flies on KI: a report in the air costs it, and without KI the keys only jump.
  mine->canFly = true;
  // The setting is stored per character name, so cName must be assigned before this: a character
  // named "abc" uses the key "abcvci". Only a stored value above zero turns the view on.
  ms.isViewClanInvite = c.rms().loadRMSInt(mine->cName + "vci") > 0;

  World& w = world(c);
  // The two lists run in parallel: the avatar of idHead[i] is idAvatar[i]. They must be cleared
  // and extended together or the pairs shift.
  w.idHead.clear();
  w.idAvatar.clear();
  for (const auto& [head, avatar] : own.headAvatars) {
    w.idHead.push_back(head);
    w.idAvatar.push_back(avatar);
  }
  w.infoHead = own.infoHead;
  w.infoBody = own.infoBody;
  w.infoLeg = own.infoLeg;
  mine->isNhapThe = own.fused;
  // The local clock minus the server clock, in milliseconds: local 1,700,000,005,000 against
  // 1,700,000,000 server seconds gives 5,000, so a positive value means the local clock is ahead.
  // The cast comes before the multiplication because the product does not fit in 32 bits.
  ms.deltaTime = mSystem::currentTimeMillis() - static_cast<int64_t>(own.serverSeconds) * 1000;
  ms.isNewMember = own.newMember;
  // The flag is only ever raised here; a record without newMember leaves it as it was.
  if (ms.isNewMember) mine->isTichXanh = true;
  service(c).updateCaption(static_cast<int8_t>(mine->cgender));
  service(c).androidPack();
  mine->idAuraEff = own.aura;
  mine->idEff_Set_Item = own.setItemEffect;
  mine->idHat = own.hat;
}

// -30/1: class and potential points; the skills are forgotten.
void meClass(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  mine->nClass = in(msg).readByte();
  mine->cTiemNang = in(msg).readLong();
  // The same clearing as in learnSkills, but with nothing learnt afterwards: the lists stay empty
  // until a message such as -30/2 or -30/23 fills them.
  mine->vSkill.removeAllElements();
  mine->vSkillFight.removeAllElements();
  mine->myskill.reset();
}

// -30/2: the own skills; a living character is refilled.
void meSkills(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  // The refill uses the full values already known. A dead character keeps its HP and MP, yet still
  // gets the new skill list below.
  if (!deadState(*mine)) {
    mine->cHP = mine->cHPFull;
    mine->cMP = mine->cMPFull;
  }
  learnSkills(c, *mine, readSkillIds(msg));
}

// -30/4: money, HP and MP.
void meMoney(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  mine->xu = in(msg).readLong();
  mine->luong = in(msg).readInt();
  // HP and MP sit between luong and luongKhoa on the wire, so these reads cannot be regrouped by
  // meaning.
  mine->cHP = msg.readLong();
  mine->cMP = msg.readLong();
  mine->luongKhoa = in(msg).readInt();
  mine->refreshMoneyStrings();
}

namespace {

// Shows a change as coloured text without applying it. The prefix carries the sign, so the amount
// is passed as an absolute value: -120 becomes "-" with 120 in red, while zero shows nothing.
void floatChange(HandlerContext& c, const Char& ch, int64_t change, const char* caption) {
  if (change == 0) return;
  int32_t color = change > 0 ? WorldEvent::GREEN : WorldEvent::RED;
  std::string text = signedAmount(change > 0 ? "+" : "-", std::llabs(change));
  text.append(" ").append(caption);
  mapState(c).floatText(std::move(text), color, ch.cx, ch.cy);
}

}  // namespace

// -30/5: own HP change.
void meHp(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int64_t hp = msg.readLong();
  // A refused value ends the message before the text and the assignment, so the old HP stays.
  if (!acceptedHp(hp, "meHp")) return;
  // The difference needs the old HP, so the text comes before the assignment: 380 arriving over
  // 500 floats a loss of 120.
  floatChange(c, *mine, hp - mine->cHP, "HP");
  mine->cHP = hp;
}

// -30/6: own MP change (ignored while dead).
void meMp(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int64_t mp = msg.readLong();
  if (deadState(*mine)) return;
  floatChange(c, *mine, mp - mine->cMP, "KI");
  mine->cMP = mp;
}

// -30/21: gold taken out of the storage box.
void meBoxGold(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int32_t amount = in(msg).readInt();
  // The same amount leaves the box and joins the carried gold, so the sum of the two does not
  // change.
  mine->xuInBox -= amount;
  mine->xu += amount;
  mine->refreshMoneyStrings();
}

// -30/23: a skill learnt.
void meSkillLearnt(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int16_t skillId = in(msg).readShort();
  useSkill(c, *mine, skillId);
  sortSkills(*mine);
  // The skill is looked up again by id because the message carries no name. If it is not in
  // vSkill, or has no template, the handler ends without a notice.
  std::shared_ptr<Skill> learnt;
  for (const auto& s : mine->vSkill)
    if (s->skillId == skillId) learnt = s;
  if (!learnt || !learnt->template_) return;
  for (int silent : SILENT_SKILL_TEMPLATES)
    if (learnt->template_->id == silent) return;
  addInfo(c, LEARN_SKILL_CAPTION + learnt->template_->name);
}

// -17: the own character dies.
void meDie(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  myReader& r = in(msg);
  mine->cPk = r.readByte();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  // The power is optional: it is read only when a full eight-byte long remains, otherwise the
  // character keeps the power it had.
  if (r.available() >= 8) mine->cPower = r.readLong();
  mine->waitToDie(x, y);
  mine->meDead = true;
  mine->countKill = 0;
  mine->clearFocus();
}

// -16: the own character revives, at its return point when one is set.
void meRevive(HandlerContext& c, Message& /*msg*/) {
  auto mine = me(c);
  // Both coordinates must be non-negative for the return point to count, so (0, 0) is a valid one.
  // With either negative, the character revives where it lies.
  if (mine->xReturn >= 0 && mine->yReturn >= 0) {
    mine->cx = mine->xSd = mine->xReturn;
    mine->cy = mine->ySd = mine->yReturn;
  }
  mine->liveFromDead();
  world(c).isLockKey = false;
}

// -3: experience: power (0), potential (1) or both (2).
void meExp(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int8_t kind = in(msg).readByte();
  int64_t amount = msg.readLong();
  // The level is taken before the gain so the two can be compared afterwards. The sound plays only
  // when power crosses into a higher level; a gain of potential alone leaves power, and so the
  // level, unchanged.
  const int levelBefore = formats::levelOfPower(mine->cPower);
  if (kind == 0 || kind == 2) mine->cPower += amount;
  if (formats::levelOfPower(mine->cPower) > levelBefore) mapState(c).playSound(WorldEvent::SOUND_LEVEL_UP);
  if (kind == 1 || kind == 2) mine->cTiemNang += amount;
  // This condition limits only the text: in PK_THIDAU mode the gain above has still been added.
  if (mine->cTypePk != Char::PK_THIDAU && amount > 0)
    mapState(c).floatText(signedAmount("+", amount), WorldEvent::GREEN, mine->cx, mine->cy);
}

// -2: yen gain.
void meYen(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int32_t amount = in(msg).readInt();
  mine->yen += amount;
  floatYellow(c, *mine, amount);
}

// -1: gold and yen gain.
void meGoldYen(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int32_t amount = in(msg).readInt();
  // One amount from the message is credited to both balances, and is floated once.
  mine->xu += amount;
  mine->yen += amount;
  mine->refreshMoneyStrings();
  floatYellow(c, *mine, amount);
}

// 95: gold gain.
void meGold(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int32_t amount = in(msg).readInt();
  mine->xu += amount;
  mine->refreshMoneyStrings();
  floatYellow(c, *mine, amount);
}

// 6: gold and gems; the current dialog closes.
void meMoneySet(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  // These are new totals that overwrite the old ones, not gains to add.
  mine->xu = in(msg).readLong();
  mine->luong = in(msg).readInt();
  mine->luongKhoa = in(msg).readInt();
  mine->refreshMoneyStrings();
  closeDialog(c);
}

// 19: kill count and its maximum.
void meKillCount(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  mine->countKill = in(msg).readUnsignedShort();
  mine->countKillMax = in(msg).readUnsignedShort();
}

void meMaxStamina(HandlerContext& c, Message& msg) { me(c)->cMaxStamina = in(msg).readShort(); }
void meStamina(HandlerContext& c, Message& msg) { me(c)->cStamina = in(msg).readShort(); }
void meNangdong(HandlerContext& c, Message& msg) { me(c)->cNangdong = in(msg).readInt(); }

// 46: the return point after a stat reset.
void meResetPoint(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  // meRevive reads this pair later and ignores it when either value is negative.
  mine->xReturn = in(msg).readShort();
  mine->yReturn = in(msg).readShort();
}

// 65: a timed notice: re-timed, removed (0 seconds) or added.
void textTime(HandlerContext& c, Message& msg) {
  int8_t id = in(msg).readByte();
  std::string text = in(msg).readUTF();
  int16_t seconds = in(msg).readShort();
  auto& list = mapState(c).textTime;
  // The first entry with the id is updated or erased and the handler returns at once. That keeps
  // an id from being listed twice, and means the iterator is not used again after erase.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id != id) continue;
    if (seconds == 0) {
      list.erase(it);
    } else {
      it->text = text;
      it->seconds = seconds;
      // The start time is renewed with the length, so the notice runs its full new duration from
      // now.
      it->startMillis = mSystem::currentTimeMillis();
    }
    return;
  }
  list.push_back({id, text, seconds, mSystem::currentTimeMillis()});
}

// -42: base and full stats, then an optional tail while bytes remain.
void meStats(HandlerContext& c, Message& msg) {
  const auto stats = decodeWide<messages::OwnStats>(msg);
  auto mine = me(c);
  mine->cHPGoc = stats.cHPGoc;
  mine->cMPGoc = stats.cMPGoc;
  mine->cDamGoc = stats.cDamGoc;
  mine->cHPFull = stats.cHPFull;
  mine->cMPFull = stats.cMPFull;
  mine->cHP = stats.cHP;
  mine->cMP = stats.cMP;
  mine->cspeedGoc = stats.cspeedGoc;
  mine->hpFrom1000TiemNang = stats.hpFrom1000TiemNang;
  mine->mpFrom1000TiemNang = stats.mpFrom1000TiemNang;
  mine->damFrom1000TiemNang = stats.damFrom1000TiemNang;
  mine->cDamFull = stats.cDamFull;
  mine->cDefull = stats.cDefull;
  mine->cCriticalFull = stats.cCriticalFull;
  mine->cTiemNang = stats.cTiemNang;
  // The tail fields are optional: one that did not come keeps its former value instead of being
  // zeroed.
  if (stats.expForOneAdd) mine->expForOneAdd = *stats.expForOneAdd;
  if (stats.cDefGoc) mine->cDefGoc = *stats.cDefGoc;
  if (stats.cCriticalGoc) mine->cCriticalGoc = *stats.cCriticalGoc;
  // Logged after the assignments, so the line shows what the character now holds, along with
  // whether longs came as ints.
  mSystem::debug("[V30-LONG] nhan -42 isReadInt=" +
               std::string(msg.longAsInt() ? "true" : "false") +
               " hpGoc=" + std::to_string(mine->cHPGoc) + " mpGoc=" + std::to_string(mine->cMPGoc) +
               " damGoc=" + std::to_string(mine->cDamGoc) + " hpFull=" + std::to_string(mine->cHPFull) +
               " mpFull=" + std::to_string(mine->cMPFull) + " hp=" + std::to_string(mine->cHP) +
               " mp=" + std::to_string(mine->cMP) + " damFull=" + std::to_string(mine->cDamFull) +
               " tiemNang=" + std::to_string(mine->cTiemNang));
}

// -94: optional own values, an int per index while bytes remain.
void meOptionalValues(HandlerContext& c, Message& msg) {
  auto& values = world(c).optionalValues;
  // Position is the index here, so the old list goes first. Ten remaining bytes give two values,
  // and the last two bytes are left unread.
  values.clear();
  while (in(msg).available() >= 4) values.push_back(in(msg).readInt());
}

// -93: a short and a byte kept as they came.
void meShortByte(HandlerContext& c, Message& msg) {
  world(c).storedShort = in(msg).readShort();
  world(c).storedByte = in(msg).readByte();
}

// 97: own values by index: count (byte), then index (byte) and value (int) pairs.
void meValuesByIndex(HandlerContext& c, Message& msg) {
  auto& values = world(c).valuesByIndex;
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    int8_t index = in(msg).readByte();
    // Only the indexes named in the message change, and a repeated index keeps its last value. The
    // index is read in its own statement so that it leaves the stream before the value.
    values[index] = in(msg).readInt();
  }
}

}  // namespace kvo::handlers
