#pragma once
// A character of the current map: the own character, another player, a companion, and (as
// the subclass Npc) a non-player character. Targets are weak: an object that left the map
// is gone even while something still points at it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "world/Clan.h"
#include "world/EffectChar.h"
#include "world/Item.h"
#include "world/MovePoint.h"
#include "world/MyVector.h"
#include "world/Skill.h"
#include "world/Task.h"
#include "world/formats/GameDataTables.h"
#include "world/formats/WorldData.h"

namespace kvo {

class Mob;
class Npc;
class ItemMap;
class TileMap;
class Waypoint;
class SkillPaint;
class Pace;
class PopUpList;
struct MapView;
struct StepContext;

// A timed own effect shown with its icon (-106).
struct ItemTime {
  int16_t idIcon = 0;
  int32_t seconds = 0;
  int64_t startMillis = 0;
};

class Char {
 public:
  virtual ~Char() = default;

  // Action states.
  static constexpr int8_t A_STAND = 1, A_RUN = 2, A_JUMP = 3, A_FALL = 4, A_DEADFLY = 5,
                          A_NOTHING = 6, A_ATTK = 7, A_INJURE = 8, A_AUTOJUMP = 9, A_FLY = 10,
                          SKILL_STAND = 12, SKILL_FALL = 13, A_DEAD = 14, A_HIDE = 15,
                          A_RESETPOINT = 16;
  // Fighting modes.
  static constexpr int8_t PK_NORMAL = 0, PK_PHE = 1, PK_BANG = 2, PK_THIDAU = 3,
                          PK_LUYENTAP = 4, PK_TUDO = 5;
  // Mount ids below this are the built-in mounts; above it a server-supplied one.
  static constexpr int16_t ID_NEW_MOUNT = 1000;
  // Bag ids that carry an effect of the same id.
  static constexpr int BAG_EFFECT_MIN = 201, BAG_EFFECT_MAX = 254;
  static constexpr int32_t NO_KILL_TARGET = -9999;

  int32_t charID = 0;
  std::string cName;
  int32_t cx = 0, cy = 0;
  int32_t cvx = 0, cvy = 0;
  int32_t cdir = 1;
  int32_t statusMe = A_STAND;
  int64_t cHP = 0, cHPFull = 0, cMP = 0, cMPFull = 0;
  int64_t cHPShow = 0, cHPNew = 0, dHP = 0;
  int64_t cDamFull = 0, cDefull = 0;
  int32_t cCriticalFull = 0;
  int32_t clevel = 0;
  int64_t cLevelPercent = 0, cPower = 0, cTiemNang = 0, cNangdong = 0;
  int32_t cgender = 0;
  int32_t nClass = 0;
  int32_t ctaskId = 0;
  int32_t cspeedGoc = 0, cBonusSpeed = 0;
  int8_t cTypePk = PK_NORMAL;
  int8_t cPk = 0;
  int8_t cFlag = 0;
  int32_t clanID = -1;
  Clan clan;
  int8_t role = 0;
  int64_t xu = 0;
  int32_t luong = 0, luongKhoa = 0;
  int64_t yen = 0;
  std::string xuStr, luongStr, luongKhoaStr;
  bool isDie = false, meDead = false, meLive = false;
  bool isCharge = false, isFreez = false, isInvisiblez = false;

  std::weak_ptr<Mob> mobFocus;
  std::weak_ptr<Char> charFocus;
  std::weak_ptr<Npc> npcFocus;
  std::weak_ptr<ItemMap> itemFocus;

  std::shared_ptr<Skill> myskill;
  MyVector<std::shared_ptr<Skill>> vSkill, vSkillFight;
  MyVector<EffectChar> vEff;
  std::vector<std::shared_ptr<Item>> arrItemBag, arrItemBox, arrItemBody;
  std::vector<std::vector<std::shared_ptr<Item>>> arrItemShop;  // by shop tab
  std::vector<std::string> shopTabNames;
  int8_t shopType = 0;
  MyVector<MovePoint> vMovePoints;
  MovePoint currentMovePoint;
  bool hasCurrentMovePoint = false;
  int32_t cxSend = 0, cySend = 0, cdirSend = 0;
  int32_t cxFocus = 0, cyFocus = 0;
  int32_t xSd = 0, ySd = 0;
  // Run once when the own walk arrives at its move point (through the step's intents).
  std::function<void()> endMovePointCommand;
  bool isAttack = false;
  bool isFlyUp = false, isTeleport = false;
  Task taskMaint;
  bool hasTask = false;
  std::shared_ptr<Mob> mobMe;
  bool havePet = false, havePet2 = false;
  int16_t idMount = -1;
  bool isHaveMount = false, isMountVip = false, isSpeacialMount = false, isEventMount = false;

  // Appearance and marks sent with the character record and its updates.
  int16_t head = -1, body = -1, leg = -1, wp = -1;
  int16_t bag = 0;
  bool isShadown = true;
  int16_t eff5BuffHp = 0, eff5BuffMp = 0;
  bool isCopy = false, isMonkey = false, isMask = false, isNhapThe = false, isTichXanh = false;
  bool isUsePlane = false, isHide = false;
  int16_t idAuraEff = -1, idHat = -1;
  int8_t idEff_Set_Item = -1;
  int32_t bagEffect = -1;       // effect shown for a bag id in 201..254, -1 none
  int16_t headSave = -1, bodySave = -1, legSave = -1;  // parts before a transformation
  int32_t fusionKind = 0;
  int64_t lastUpdateTime = 0;
  int32_t perCentMp = 0;
  int32_t killCharId = NO_KILL_TARGET;
  int32_t rank = 0;
  int32_t countKill = 0, countKillMax = 0;
  int16_t cMaxStamina = 0, cStamina = 0;
  int32_t xReturn = -1, yReturn = -1;  // revive point, -1 when none
  int64_t xuInBox = 0;                 // gold kept in the storage box
  bool isHold = false, isBlind = false, isSleep = false;  // skill effects (-124)
  std::string powerInfo;               // own power information (-115)
  int64_t powerMax = 0;
  // Pet follower shown beside the character (31), -1 none.
  int16_t petFollowIcon = -1;
  std::vector<int16_t> petFollowFrames;

  // Attack in progress as the last message described it.
  std::vector<std::weak_ptr<Mob>> attMobs;
  std::vector<std::weak_ptr<Char>> attChars;
  int32_t skillPaintIndex = -1;
  bool skillPaintOnGround = false;
  int64_t damHP = 0;
  bool isCrit = false, isDieHit = false;

  // Own character: base stats (-42) and the pet record.
  int64_t cHPGoc = 0, cMPGoc = 0, cDamGoc = 0;
  int32_t cDefGoc = 0, cCriticalGoc = 0;
  int8_t hpFrom1000TiemNang = 0, mpFrom1000TiemNang = 0, damFrom1000TiemNang = 0;
  int16_t expForOneAdd = 0;
  int8_t petStatus = 0;
  std::string currStrLevel;
  std::vector<ItemTime> vItemTime;

  // The text above the character and everything said this way.
  std::string chatPopup;
  std::vector<std::string> infoLines;

  // Queue a server-reported position: far or type 1 jumps there at once, else a move point
  // the motion step walks.
  void moveTo(int32_t toX, int32_t toY, int32_t type = 0);
  // The single current target; the other three are cleared.
  void FocusManualTo(const std::shared_ptr<Mob>& m);
  void FocusManualTo(const std::shared_ptr<Char>& c);
  void FocusManualTo(const std::shared_ptr<Npc>& n);
  void FocusManualTo(const std::shared_ptr<ItemMap>& i);
  void clearFocus(int keep = -1);
  // Whether this character may attack `c` on a map of that kind (formats/FightRules.h).
  bool isMeCanAttackOtherPlayer(const Char& c, formats::MapKind map) const;
  // In a duel: the character fights players, not the map's monsters.
  bool isAttacPlayerStatus() const { return cTypePk == PK_THIDAU; }
  void addInfo(const std::string& text);
  std::shared_ptr<Skill> getSkill(const SkillTemplate& t) const;
  void setPos(int32_t x, int32_t y, int32_t kind);
  void waitToDie(int32_t x, int32_t y);
  void liveFromDead();
  // Bag effect rule: 201..254 shows that effect, any other bag removes it.
  void applyBagEffect();
  // Money shown on the interface.
  void refreshMoneyStrings();

  // --- Motion over the tile grid (CharMotion.cpp) and walking to a point (WalkToPoint.cpp).
  // Counters whose use depends on the state, and the animation frame.
  int32_t cp1 = 0, cp2 = 0, cp3 = 0, cf = 0;
  // Half width and side-check height of the body; full height (the ceiling test).
  int32_t chw = 11, chh = 16, ch = 60;
  int32_t cyStartFall = 0;  // height at which the current flight began, 0 none
  int32_t delayFall = 0;    // steps of hovering before a fall goes on
  bool me = false;          // the own character
  int32_t statusBeforeNothing = A_STAND;
  int32_t shadowX = 0, shadowY = 0, shadowLife = 0;  // left behind by a jump to a far point
  int32_t ty = 0;           // hover counter of a flight
  bool wy = false;          // hover bob direction
  int32_t wt = 0, fy = 0;   // hover bob step count and drawing offset
  bool isMount = false;
  bool isAttFly = false;
  bool isLockMove = false;  // accepts no move point
  bool canFly = false;
  bool holder = false;      // held by a skill
  bool cmtoChar = true;     // the camera follows this (own) character
  std::shared_ptr<SkillPaint> skillPaint;  // running skill animation, holds a fall
  bool hasSendAttack = false;  // the attack of the running animation went out
  bool isLockAttack = false, isCreateDark = false;
  // Charges (templates 10 and 11) and the forms that hold a skill back.
  bool isFlyAndCharge = false, isUseSkillAfterCharge = false, isStandAndCharge = false,
       isWaitMonkey = false;
  bool currentFireByShortcut = false;  // the last fire came from a shortcut

  // Starts the animation of a skill: the table's record (a single-frame stand-in when
  // there is none), on the ground (sType 0) or in the air (1). Another running one ends.
  void setSkillPaint(const formats::SkillPaintInfo* info, int32_t sType);
  // One step of the running animation: the own character's hit queues its attack (once).
  void updateSkillPaint(StepContext& ctx);

  // One logic step: server-driven move points, the state's update, then the own tail.
  void update(StepContext& ctx);
  void updateCharStand(StepContext& ctx);
  void updateCharRun(StepContext& ctx);
  void updateCharJump(StepContext& ctx);
  void updateCharFall(StepContext& ctx);
  void updateCharFly(StepContext& ctx);
  // A character that died in the air falls, then lies dead (A_DEAD).
  void updateCharDeadFly(StepContext& ctx);
  // A jump at its top becomes a flight.
  void setCharFallFromJump(StepContext& ctx);
  // A fall from a flight over a deep drop hovers 40 steps first.
  void checkDelayFallIfTooHigh(const TileMap& tm);
  // Run speed under the game pace, in logic step `step`.
  int32_t get_cspeed(Pace& pace, int32_t step) const;
  // The walk-through exit (neither entrance nor offline) the character stands in, or null.
  std::shared_ptr<Waypoint> isInWaypoint(const TileMap& tm) const;
  // The entrance the character stands in that it enters alone (offline) or with others;
  // null when none, while its label is outside the view, or in the first task's early steps.
  std::shared_ptr<Waypoint> isInEnterOfflinePoint(const TileMap& tm, PopUpList& popUps,
                                                  const MapView& view) const;
  std::shared_ptr<Waypoint> isInEnterOnlinePoint(const TileMap& tm, PopUpList& popUps,
                                                 const MapView& view) const;
  // Takes the arrival command and queues it to run.
  void checkPerformEndMovePointAction(StepContext& ctx);
  // Own character after its motion: bounds, exits, position report, steering to the point.
  void updateMeTail(StepContext& ctx);

 private:
  int32_t stepMultiplier() const { return isMonkey && !me ? 2 : 1; }
  void toNothing();
  // Queues the own position report when one is due.
  void reportMove(StepContext& ctx);
  void cancelCharge(StepContext& ctx);
  void sideCheckInAir(const TileMap& tm);
  void clampToMovePoint();
  void landDust(StepContext& ctx);
  void requestExit(StepContext& ctx, bool fromWalk);
  void updateMovePoints(StepContext& ctx);
  void takeNextMovePoint(StepContext& ctx);
  void closeInOnMovePoint(StepContext& ctx);
  void steerToMovePoint(StepContext& ctx);
  bool blockedAhead(const TileMap& tm) const;
  void endWalk(StepContext& ctx, bool stand);
  std::shared_ptr<Waypoint> enterPoint(const TileMap& tm, PopUpList& popUps, const MapView& view,
                                       bool offline) const;
};

// Clan id -100 announces a giant: drawn bigger, otherwise a character.
class Giant : public Char {};

}  // namespace kvo
