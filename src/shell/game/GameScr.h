#pragma once
// The game screen: the view of the current map (camera, painting), its step, which runs the
// world's objects of GameScr's lists (world/MapState.h), and its key pass, where the movement
// keys and taps on the map move the own character.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Fighting.h"
#include "game/GamePad.h"
#include "game/GameUi.h"
#include "platform/mGraphics.h"
#include "platform/Image.h"
#include "shell/PopUpYesNo.h"
#include "shell/game/ChatTextField.h"
#include "shell/mScreen.h"
#include "world/Char.h"
#include "world/MotionStep.h"
#include "world/Skill.h"

namespace kvo {

class GameScr : public mScreen, public GameUi {
 public:
  explicit GameScr(Main& main) : mScreen(main), chatField(main) {}

  // What the game's actions ask of the screen.
  void startWaitDlg() override;
  void clearKeyHold() override;
  void clearKeyPressed() override;
  void walkEnded() override { clickMoving = false; }
  MapView view() const override;
  void showOk(const std::string& text) override;
  void showMenu(GameMenu menu) override;
  void closeMenu() override { menu.reset(); }
  bool inputBusy() const override;
  bool yesNoShown() const override { return popUpYesNo != nullptr; }
  bool isTouch() const override;
  void markObject(int32_t x, int32_t y) override;
  // The context of one motion step of the characters, queueing into `intents`.
  StepContext stepContext(Intents& intents);

  // Map view (GameScrCamera.cpp, GameScrPaint.cpp).
  int32_t cmx = 0, cmy = 0, cmtoX = 0, cmtoY = 0, cmxLim = 0, cmyLim = 0;
  int32_t gW = 0, gH = 0, gW2 = 0, gH2 = 0, gW3 = 0, gH3 = 0, gW6 = 0, gH6 = 0, gW23 = 0,
          gH23 = 0;
  int64_t dHP = 0, dMP = 0;
  // Places the view at (cx, cy), or on the own character when both are -1, inside the map.
  void loadCamera(bool fullmScreen, int32_t cx, int32_t cy);
  // Makes the game screen current and ends the map wait (finishLoadMap).
  void switchToMe() override;
  // Another screen takes over: the stock auto-play stops acting.
  void unLoad() override;
  void canvasResized() override;
  void paint(mGraphics& g) override;
  // Sprites of the map drawing by packaged path; none once a path was found missing.
  std::map<std::string, std::optional<Image>> spriteCache;
  // The sprite of that packaged path, loaded once; null when missing.
  const Image* spriteAt(const std::string& path);
  // Loads the tile pictures of the map's tile set when they are not the loaded set.
  void loadMainTile();
  // Picture of a tile graphic of the loaded set; null when missing (drawn as a placeholder).
  const Image* tileImage(int graphic) const;

  // --- The play step and the camera (GameScrStep.cpp), tap to move (GameScrTap.cpp).
  // One logic step of the world while this screen is current; failures are logged and end
  // only the rest of that step.
  void update() override;
  // The command bar, the skill digits, taps on the map, then the movement keys.
  void updateKey() override;
  // While the chat field is open it takes the keys and the typed text; otherwise Esc closes the
  // menu, "r" opens the chat field and the other keys go to the features (event::KeyTyped),
  // unless the anti-bot question is open.
  void keyPress(int keyCode) override;
  void onTextInput(std::string_view text) override;

  // --- The chat field and where a sent line goes (GameScrChat.cpp).
  ChatTextField chatField;
  // A line the player sent from the chat field `to` (its title): the bag wipe ("vd"), the
  // features' commands, a private line under "Chat player", the answers of the hub's
  // prompts, else map chat.
  void onChatFromMe(const std::string& text, const std::string& to);
  // The chat field under "Chat player", for a private line to that player.
  void chatToPlayer(int32_t charId);
  // Moves the camera a quarter of the way to its target, with sixteenth-pixel carry.
  void updateCamera();
  // Starts a jump of the own character with horizontal speed cvx (the movement keys' own).
  void setCharJump(int32_t cvx);
  // A tap at map point (xClick, yClick) becomes the own character's move point.
  void checkClickMoveTo(int32_t xClick, int32_t yClick, int32_t index);

  int32_t cmvx = 0, cmvy = 0;
  int32_t cmdx = 0, cmdy = 0;  // sixteenths of a pixel carried to the next step
  int32_t gssx = 0, gssy = 0, gssxe = 0, gssye = 0, gssw = 0, gssh = 0;
  bool isPaintOther = false;   // the camera stays while set
  int64_t lastTick = 0, currTick = 0;
  int32_t shock_scr = 0;
  int32_t nSkill = 0;
  int32_t xSkill = -1;         // negative: the skill bar is not laid out
  std::weak_ptr<Char> currentCharViewInfo;
  int32_t runArrow = 0;
  int32_t twHp = 0, twMp = 0;
  bool isInjureHp = false, isInjureMp = false;
  bool isMeCallWishSpirit = false;
  int32_t yR = 0;
  // Tap walk marker.
  bool clickMoving = false, clickOnTileTop = false, clickMovingRed = false;
  int32_t clickToX = 0, clickToY = 0, clickMovingP1 = 0, clickMovingTimeOut = 0;
  int32_t lastClickCMX = 0, lastClickCMY = 0;
  // The tap passes: the time of the release waiting for its single tap, whether the early
  // pass took it, and the double tap's window.
  std::optional<int64_t> lastSingleClick;
  bool disableSingleClick = false, isWaitingDoubleClick = false;
  int64_t timeStartDblClick = 0, timeEndDblClick = 0;
  bool isLockKey = false;
  // The name of the map just entered, shown large for a moment.
  void showArrival(const std::string& mapName);
  std::string arrivalName;
  int32_t arrivalSteps = 0;
  static constexpr int32_t ARRIVAL_STEPS = 150, ARRIVAL_FADE_STEPS = 30;

  // Taps on the map (GameScrTap.cpp): at a release the early pass, on the next step the single
  // tap unless the early pass took it, a second release within 300 ms of that a double tap.
  void checkClick();
  bool checkSingleClickEarly();
  void checkSingleClick();
  void checkDoubleClick();
  // A popup of the screen takes the tap at map point (x, y): an exit's label (walk to it or
  // go through it) or the invitation's frame.
  bool checkClickToPopup(int32_t x, int32_t y);
  // A chat popup over the screen takes every tap while it shows.
  bool checkClipTopChatPopUp() const;

  // The invitation waiting for a yes (clan, duel, trade), counting down; none when closed.
  std::unique_ptr<PopUpYesNo> popUpYesNo;
  void startYesNoPopUp(const std::string& info, std::shared_ptr<Command> cmdYes, std::shared_ptr<Command> cmdNo);

  // --- The anti-bot question (GameScrCapcha.cpp; its state is MapState::capcha).
  // Pitch of the question's touch keys: 30 on a canvas narrower than 201, else 40 (set with
  // the camera).
  int32_t disXC = 40;
  // The touch pass is refused: no touch layout, the chat field, a dialog, a popup, the menu
  // or the side panel.
  bool isNotPaintTouchControl() const;
  // The question's touch keys: the key under the finger lights up, a completed tap enters it.
  void updateKeyTouchCapcha();
  // A tap held on the question's key row, which taps on the map leave alone.
  bool checkClickToCapcha() const;
  // Where the skill buttons and the touch stick go (touch controls); while the question is
  // shown it takes their place.
  void paintSelectedSkill(mGraphics& g);
  // The question's monster with the picture and the input above it, then the touch keys.
  void paintCapcha(mGraphics& g);

  // --- The touch controls (GameScrTouch.cpp), on builds that are not desktop builds.
  static constexpr int32_t KEY_TOUCH_FIRE = 5, KEY_TOUCH_POTION = 10, KEY_TOUCH_TARGET = 13;
  // 1 while the on-screen stick is on (the record "analog", on a mobile device).
  int32_t isAnalog = 0;
  std::unique_ptr<GamePad> gamePad;
  int32_t xF = 0, yF = 0, xTG = 0, yTG = 0, xHP = 0, yHP = 0, ySkill = 0, wSkill = 30;
  std::vector<int32_t> xS, yS;  // per on-screen slot: x offset from xSkill, and y
  bool isHaveSelectSkill = true;
  int32_t indexSelect = -1;
  int32_t keyTouchSkill = -1;   // the skill button under the finger
  bool isPointerDowning = false;
  // The pad of skill buttons and the stick are this build's (not a desktop's).
  bool touchPadShown() const;
  // The stick on or off, stored at once.
  void analogToolOption();
  // The skill bar, the potion button and, with the stick, the fire and target buttons.
  void setSkillBarPosition();
  void setTouchBtn();
  // The touch pass of the key pass: fire, stick, target, potion, skill buttons, the release.
  void updateKeyTouchControl();
  void paintTouchControls(mGraphics& g);

  // --- Fighting on the screen (GameScrFight.cpp, GameScrHud.cpp, GameScrMenu.cpp).
  // A number or word rising from where something happened, for a while.
  struct Floater {
    std::string text;
    int32_t color = 0;
    int32_t x = 0, y = 0, life = 0;
  };
  static constexpr int32_t FLOATER_LIFE = 30;
  static constexpr size_t MAX_FLOATERS = 64;
  std::vector<Floater> floaters;
  // The menu on the screen (the game's, or the one the server asked for), and its cursor.
  std::optional<GameMenu> menu;
  // The row another player's menu gets after the server's entries: a private line to them.
  static constexpr const char* PRIVATE_CHAT_ROW = "Nhắn riêng";
  int32_t menuIndex = 0;
  // Draws the fighting over the map: own bars, the target, the skill bar, floating numbers,
  // the focus marker and the death notice.
  void paintHud(mGraphics& g);
  void paintKeySkillBar(mGraphics& g);
  void paintDeathNotice(mGraphics& g);
  void paintMenu(mGraphics& g);
  // The menu entry at a canvas point, -1 for none.
  int32_t menuEntryAt(int32_t x, int32_t y) const;
  // The death state's commands.
  void perform(int32_t idAction, const std::any& p) override;

 private:
  // A typed character goes to an open question instead of the typed-character shortcuts.
  void typedAnswer();
  // A private line to the player of info2 (GameScr.info2.playerID), never to the own character.
  void sendToInfoPlayer(const std::string& text);
  int32_t capchaKeysLeft() const;
  // The burst of an answered question's monster, in map pixels, for a few drawings.
  void paintBurst(mGraphics& g);
  // Taps on the map.
  bool tapTakenByLabel(int32_t x, int32_t y);
  bool tapOnInvitation() const;
  // Yes on the invitation: its action, and the invitation closes unless the action opened another.
  void acceptYesNoPopUp();
  // While fighting another player, a tap on a bystander (who may not be attacked back) walks
  // there instead of taking the focus.
  bool walksPastBystander(const Char& me, const MapObject& o) const;
  // Touch controls.
  void loadGamePad();
  void layRows();
  // A completed tap: the pointer's three flags are used up.
  bool completedTap();
  void updateGamePad();
  void updatePotionButton();
  // False while a charge holds the rest of the touch pass.
  bool updateSkillButtons();
  void paintGamePad(mGraphics& g);
  void paintSkillButtons(mGraphics& g);
  bool analogLoaded_ = false;
  struct Burst {
    int32_t x = 0, y = 0, drawingsLeft = 0;
  } burst_;

  void updateWorld();
  // The server's menu (ServerUi) becomes the screen's, each entry with its answer.
  void takeServerMenu();
  // The effects the world queued: floating texts become floaters.
  void takeWorldEvents();
  // The skill digits of the key pass (fire and the potion key are the movement keys').
  void fightKeys();
  // The menu takes the keys and taps while it is open; true when it did.
  bool menuKeys();
  // While the own character is dead the screen offers the way back.
  void updateDeathCommands();
  void updateMovementReport();
  void updateBars();
  // The view's target follows the own character, a sixth of the view ahead without touch
  // controls.
  void followOwnCharacter(const Char& me);
  // Where a tap sent the own character, while it walks there.
  void paintTapMarker(mGraphics& g) const;
  void paintArrival(mGraphics& g) const;

  Intents intents_;  // kept between steps so a busy step does not allocate

  std::map<int, std::optional<Image>> tileImages_;
};

}  // namespace kvo
