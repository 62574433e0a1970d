#pragma once
// The game screen: the map, its characters, monsters, NPCs and items, and the play step.
//
// The world lists hold the objects of the current map. A monster's position in vMob is its
// index in monster messages. resetAllvector() empties everything of the old map.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "shell/mScreen.h"
#include "world/Char.h"
#include "world/InfoMe.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/MyVector.h"
#include "world/Npc.h"
#include "world/SkillTemplate.h"
#include "world/WorldEvent.h"

namespace kvo {

// A character class with its skill templates (GameScr.nClasss).
struct NClass {
  int32_t classId = 0;
  std::string name;
  std::vector<std::shared_ptr<const SkillTemplate>> skillTemplates;
};

// A timed notice of the game screen (command 65).
struct TextTime {
  int8_t id = 0;
  std::string text;
  int32_t seconds = 0;
  int64_t startMillis = 0;
};

class GameScr : public mScreen {
 public:
  explicit GameScr(Main& main) : mScreen(main) {}

  // Lists of the current map.
  MyVector<std::shared_ptr<Char>> vCharInMap;
  MyVector<std::shared_ptr<Mob>> vMob;
  MyVector<std::shared_ptr<Npc>> vNpc;
  MyVector<std::shared_ptr<ItemMap>> vItemMap;
  MyVector<std::shared_ptr<Mob>> vMobAttack;
  MyVector<std::shared_ptr<Clan>> vClan;
  MyVector<std::shared_ptr<Char>> vFriend, vEnemies, vPtMap;

  // First character of vCharInMap with that id; the own character only when listed there.
  std::shared_ptr<Char> findCharInMap(int32_t charId) const;
  // First NPC whose template id is `id`.
  std::shared_ptr<Npc> findNPCInMap(int32_t id) const;
  // By position in vMob (the index monster messages carry); null outside the list.
  std::shared_ptr<Mob> findMobInMap(uint8_t index) const;
  // By mobId; differs from the index form when ids are not positions.
  std::shared_ptr<Mob> findMobInMap(int32_t mobId) const;
  std::shared_ptr<ItemMap> findItemMap(int32_t itemMapID) const;
  // Puts an item on the ground; one already there with the same id is replaced.
  void addItemMap(const std::shared_ptr<ItemMap>& item);
  // The own character when `charId` is its id, else the listed character.
  std::shared_ptr<Char> findCharOrMe(int32_t charId) const;
  // True when the tile under (x, y) is one a character stands on (skills painted on ground).
  bool isGround(int32_t x, int32_t y) const;
  // Empties every list of the map and the own character's pending moves.
  void resetAllvector();

  // Information lines.
  InfoMe info1, info2;
  // Effects, floating texts and sounds waiting to be shown (oldest dropped past the cap).
  static constexpr size_t MAX_EVENTS = 256;
  std::deque<WorldEvent> events;
  void addEvent(WorldEvent e);
  void serverEffect(int32_t id, const Char& on);
  void serverEffectAt(int32_t id, int32_t x, int32_t y);
  void floatText(std::string text, int32_t color, int32_t x, int32_t y);
  void playSound(int32_t id);
  void animation(int32_t id, int32_t charId, int32_t x, int32_t y, int32_t arg = -1);

  // Class-level state of the game screen.
  std::vector<NClass> nClasss;
  std::vector<std::shared_ptr<Skill>> sks;
  int8_t vsData = 0, vsMap = 0, vsSkill = 0, vsItem = 0;
  bool isAutoPlay = false, canAutoPlay = false, isChangeZone = false;
  int32_t lockTick = 0;
  int32_t hpPotion = 0;
  int64_t deltaTime = 0;
  bool isNewMember = false, isViewClanInvite = false;
  int32_t percentEvent = 0;
  std::vector<TextTime> textTime;
  int32_t isPaintRada = 0;
  std::vector<int32_t> radaList;  // radar cards received (127)

  // Map view (GameScrCamera.cpp, GameScrPaint.cpp).
  int32_t cmx = 0, cmy = 0, cmtoX = 0, cmtoY = 0, cmxLim = 0, cmyLim = 0;
  int32_t gW = 0, gH = 0, gW2 = 0, gH2 = 0, gW3 = 0, gH3 = 0, gW6 = 0, gH6 = 0, gW23 = 0,
          gH23 = 0;
  int32_t auto_ = 0;  // the stock auto-play state ("auto")
  int64_t dHP = 0, dMP = 0;
  // Places the view at (cx, cy), or on the own character when both are -1, inside the map.
  void loadCamera(bool fullmScreen, int32_t cx, int32_t cy);
  // Makes the game screen current and ends the map wait (finishLoadMap).
  void switchToMe() override;
  void paint(mGraphics& g) override;
  // Sprites of the map drawing by packaged path; none once a path was found missing.
  std::map<std::string, std::optional<Image>> spriteCache;

  // Versions of the decoded game data; the game is ready when they equal vsData...vsItem.
  int8_t vcData = 0, vcMap = 0, vcSkill = 0, vcItem = 0;
  bool isLoadAllData = false;
  // Map id of the instance-dungeon record (command 20); -1 while there is none.
  int32_t phuBangMapId = -1;

  // --- The play step and the camera (GameScrStep.cpp), tap to move (WalkToPoint.cpp).
  // One logic step of the world while this screen is current; failures are logged and end
  // only the rest of that step.
  void update() override;
  // Arrow keys drive the own character, taps walk it; then the command bar.
  void updateKey() override;
  // Moves the camera a quarter of the way to its target, with sixteenth-pixel carry.
  void updateCamera();
  // Starts a jump of the own character with horizontal speed cvx.
  void setCharJump(int32_t cvx);
  // A tap at map point (xClick, yClick) becomes the own character's move point.
  void checkClickMoveTo(int32_t xClick, int32_t yClick, int32_t index);
  // A dust puff on the ground at (x, y).
  void startDust(int32_t x, int32_t y);
  void updateDust();

  int32_t cmvx = 0, cmvy = 0;
  int32_t cmdx = 0, cmdy = 0;  // sixteenths of a pixel carried to the next step
  int32_t gssx = 0, gssy = 0, gssxe = 0, gssye = 0, gssw = 0, gssh = 0;
  bool isPaintOther = false;   // the camera stays while set
  int32_t tickMove = 0;        // position reports sent in this report period
  int64_t lastTick = 0, currTick = 0;
  int32_t shock_scr = 0;
  std::array<std::shared_ptr<Skill>, 11> onScreenSkill{};
  int32_t nSkill = 0;
  int32_t xSkill = -1;         // negative: the skill bar is not laid out
  std::weak_ptr<Char> currentCharViewInfo;
  int32_t runArrow = 0;
  int32_t tMenuDelay = 0;
  int32_t twHp = 0, twMp = 0;
  bool isInjureHp = false, isInjureMp = false;
  bool isMeCallWishSpirit = false;
  int32_t yR = 0;
  // Tap walk marker.
  bool clickMoving = false, clickOnTileTop = false, clickMovingRed = false;
  int32_t clickToX = 0, clickToY = 0, clickMovingP1 = 0, clickMovingTimeOut = 0;
  int32_t lastClickCMX = 0, lastClickCMY = 0;
  bool isLockKey = false;
  struct Dust {
    int32_t x = 0, y = 0, life = 0;
  };
  static constexpr size_t MAX_DUST = 64;
  std::vector<Dust> vDust;
  // Where features of their own plug into the step: focus keys and item pick-up, the stock
  // auto-play, the skill bar layout, the automatic focus near the own character.
  struct StepHooks {
    std::function<void()> findNextFocusByKey, searchAndPickItem, autoPlay, setSkillBarPosition,
        searchFocus;
  } hooks;

 private:
  void updateWorld();
  void updateMovementReport();
  void updateBars();
  void moveOwnCharacterByArrows();
  void tapOnMap();
};

}  // namespace kvo
