#pragma once
// The variant's automation hub, a feature of the variant: the switches of the automation
// features and their stored settings, the per-frame scheduler that drives them (and route
// travel), the chat commands and hotkeys, the automation menus, the overlays and shortcut
// buttons, the pace and speed settings, the reactions to the server's notices and the small
// services the other automation features use (moving, NPCs, items, attacks).
//
// Everything runs on the variant's frame thread. Worker threads (the features that sleep
// between steps) reach the frame thread only through the hub's queue (AddInfoSafe, post):
// Update empties it on the frame thread.
#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/ButtonLayout.h"
#include "automation/FilterWindow.h"
#include "automation/HubHost.h"
#include "automation/HubQueue.h"
#include "automation/HuntAids.h"
#include "automation/ItemAuto.h"
#include "automation/NotBuiltYet.h"
#include "automation/ShowBoss.h"
#include "world/formats/WorldData.h"
#include "game/Feature.h"
#include "game/Fighting.h"
#include "game/PanelTab.h"
#include "world/WorldEvent.h"

namespace kvo {

class Engine;
class Rms;
class World;
class MapState;
class TileMap;
class Service;
class Actions;
class Pace;
class PickMob;
class AutoXmap;
class Fighting;
class Item;
class Mob;
class Char;
class Npc;
struct Skill;
struct ServerUi;

// What the hub works with: the variant's model, its requests and actions, the engine and the
// interface above (HubHost). The record store is opened on first use.
struct HubParts {
  Engine& engine;
  std::function<Rms&()> rms;
  World& world;
  MapState& map;
  TileMap& tileMap;
  Service& service;
  Actions& actions;
  Fighting& fighting;
  Pace& pace;
  ServerUi& ui;
  PickMob& pickMob;
  AutoXmap& autoXmap;
  HubHost& host;
  // The second variant's hub: its crystallizing waits without a choice, confirms after one
  // offer and stays on once done.
  bool secondVariant = false;
};

// A saved account of the account manager.
struct SavedAccount {
  std::string user, pass;
  bool operator==(const SavedAccount&) const = default;
};
// A line of the players-in-map overlay, rebuilt only when what it shows changes.
struct BanGhiHud {
  std::string text;
  std::string ten;
  int64_t hp = 0, hpFull = 0;
  std::string gioiTinh;  // the race tag, or "BOSS"
};

class ModFunc final : public Feature {
 public:
  // ---- hub actions (menus, prompts, chat commands, hotkeys) ----
  static constexpr int32_t A_BOSS_TRAVEL = 1, A_BOSS_TRAVEL_CANCEL = 2, A_PET = 16, A_PET_BEANS = 17,
                           A_BOSS = 32, A_GO_BACK = 38, A_AUTO_ATTACK = 42, A_AVOID_SUPER = 43,
                           A_TAN_SAT = 44, A_TRAINING = 45, A_BOSS_NOTICE = 46, A_BOSS_LINE = 47,
                           A_TAN_SAT_PLAYER = 48, A_TAN_SAT_MOB = 49, A_TAN_SAT_CLEAR = 51,
                           A_BOSS_FOCUS = 52, A_OTHER = 53, A_SPEED_PROMPT = 54, A_BOSS_KILL_NOTICE = 55,
                           A_PACE_PROMPT = 56, A_LOAD_SKILL = 57, A_REDUCE_GRAPHICS = 58, A_PC_INPUT = 59,
                           A_FPS_PROMPT = 60, A_CROSS_TERRAIN = 76, A_TELE_MOB = 80, A_PICK = 89,
                           A_AUTO_PICK = 90, A_PICK_ALL = 91, A_PICK_FAR = 92, A_FILTER_LIST = 93,
                           A_AUTO_FILTER = 94, A_POINT_PROMPT = 100, A_ACCOUNTS_OPEN = 101,
                           A_ACCOUNT_USE = 102, A_ACCOUNT_REMOVE = 103, A_ACCOUNTS_CLOSE = 104,
                           A_AUTO_ITEM_ADD = 500, A_AUTO_ITEM_REMOVE = 501, A_FILTER_ADD = 502,
                           A_FILTER_REMOVE = 503, A_TRAVEL_MENU = 883;
  // The chat-command help: an entry puts its command into the chat field; a page turns.
  static constexpr int32_t A_CHAT_HELP_PICK = 884, A_CHAT_HELP_PAGE = 885;
  static constexpr const char* CHAT_HELP_TITLE = "Nhập lệnh chat tại đây:";
  // The panel's "teleport to" command on a player (message log, clan members).
  static constexpr int32_t ACTION_TELEPORT_TO = 8004;
  static constexpr const char* strTeleportTo = "Dịch\nchuyển tới";
  static constexpr const char* strModFunc = "Chức Năng MOD";
  // The titles of the chat field's prompts the hub opens.
  static constexpr const char* PROMPT_SPEED = "Nhập tốc độ game";
  static constexpr const char* PROMPT_FPS = "Nhập FPS";
  static constexpr const char* PROMPT_PACE = "Nhập nhịp game";
  static constexpr const char* PROMPT_POINT = "Tăng đến mức";
  static constexpr const char* PROMPT_PHALE = "Đập sao đến";
  // Items the hotkeys and buttons use.
  static constexpr int32_t ITEM_CAPSULE_VIP = 194, ITEM_TRAINING_CHARM = 521;
  // The timed effect that changes moving, picking and targeting.
  static constexpr int16_t EFFECT_TELE = 4387;
  static constexpr size_t MAX_NOTIF_TICH_XANH = 32, MAX_ACCOUNTS = 5, MAX_CHAT_TEXT_BYTES = 200;
  // Scheduler periods (ms).
  static constexpr int64_t PEAN_PET_MS = 3000, AUTO_CHAT_MS = 4000, AUTO_CHAT_TG_MS = 30000,
                           EVERY_SECOND_MS = 1000, FOCUS_BOSS_MS = 500, FILTER_MS = 500,
                           NOTIF_STEP_MS = 10, PET_INFO_MS = 3001;
  static constexpr int32_t SOUND_CLICK = WorldEvent::SOUND_CLICK;

  explicit ModFunc(HubParts parts);
  ~ModFunc() override;
  ModFunc(const ModFunc&) = delete;
  ModFunc& operator=(const ModFunc&) = delete;

  // ---- as a feature of the variant ----
  std::string_view name() const override { return "ModFunc"; }
  // Once a map has loaded: route travel's step, then the hub's scheduler.
  void step() override;
  // The notices the hub reacts to; it consumes the long NPC message while hunting, and the
  // information lines it replaces or keeps back.
  bool onEvent(const GameEvent& event) override;
  bool onChatCommand(std::string_view line) override { return Chat(std::string(line)); }
  bool onHotkey(InputAction action) override;
  // Another player's menu offers "teleport to" (TeleportToPlayer).
  void characterMenuRows(int32_t charId, std::vector<MenuRow>& rows) override;
  void paintOverlay(mGraphics& g) override;
  void dumpState(nlohmann::json& out) const override;
  bool holdsMapTaps() const override { return isShowMenuChat || isEditButton || isShowFilterList; }
  void onResetToLogin() override;

  // ---- start-up ----
  // The engine's time scale and frame rate, the cleared lists, the stored settings.
  void LoadGame();

  // ---- hooks the game calls ----
  // The scheduler (the frame thread, while canUpdate).
  void Update();
  // A character typed on the game screen; true when it was a hotkey.
  bool UpdateKey(int32_t key);
  // A chat line the player sent; true when it was a hub command. Outside the game screen
  // nothing is a command.
  bool Chat(const std::string& text);
  // A menu action.
  void perform(int32_t idAction, const std::any& p = {});
  // The overlays and, on touch builds, the shortcut buttons at (xAnchor, yAnchor).
  void Paint(mGraphics& g);
  void PaintButton(mGraphics& g, int32_t xAnchor, int32_t yAnchor);
  // The pace hooks (unchanged at pace 1).
  int32_t PaceTocDo(int32_t base, int32_t frame);
  int32_t PaceBay(int32_t base, int32_t frame);
  int32_t PaceQuai(int32_t base, int32_t frame);
  int32_t PaceNhan(int32_t v) const;
  int32_t PaceBuoc();
  // The prompt answers: each checks its range before changing anything and says what it did.
  void ChangeGameSpeed(const std::string& s);
  void ChangePace(const std::string& s);
  void Changeisfps(const std::string& s);
  void SetIncreasePoint(const std::string& target);
  // Applies the frame rate of the high or normal mode and stores the mode.
  void ChangeFPSTarget();
  // An intrinsic result: ends the reroll when the watched one reached its target.
  void CheckAutoIntrinsic(const std::string& info);
  // A notice for the scrolling line.
  void AddNotifTichXanh(const std::string& text);
  // ---- the character automation (ModFuncAttack.cpp, ModFuncAccounts.cpp, ModFuncWheel.cpp) ----
  static constexpr int64_t AUTO_ATTACK_MS = 501, AUTO_LOGIN_RETRY_MS = 5000;
  // The lucky wheel: its keeper and map, the gold it never spins at or below, how long an
  // opening waits for the wheel's screen before it asks again, and each spin request.
  static constexpr int32_t WHEEL_MAP = 45, WHEEL_NPC = 19;
  static constexpr int64_t WHEEL_GOLD_FLOOR = 200'000'000, WHEEL_OPEN_WAIT_MS = 5000;
  static constexpr int8_t WHEEL_BY_GOLD = 2, WHEEL_SPINS = 7;
  // The wheel's keeper is asked to open its screen (every 1000 ms while isAutoVQMM, until the
  // screen shows or the wait runs out).
  void OpenMenuThuongDe();
  // The base values potential raises, by index: HP, MP, damage, armour, critical.
  static constexpr int32_t POINT_TYPES = 5;
  // One round of automatic potential points (the frame thread): false when it has ended.
  bool DoAutoIncreasePoint();
  // The intrinsic chosen in curSelectIntrinsic up to `param` percent: checked, then rerolled
  // by a worker until CheckAutoIntrinsic sees it there (ModFuncIntrinsic.cpp).
  void SetAutoIntrinsic(int32_t param);
  // The reroll ends without a result ("Đã dừng auto mở nội tại").
  void StopAutoIntrinsic();
  // ---- star crystallizing (ModFuncCrystal.cpp) ----
  // The island map, its crystal smith, the gold bar and the gold the seller keeps between.
  static constexpr int32_t MAP_PHALE = 5, ITEM_GOLD_BAR = 457;
  static constexpr int16_t NPC_PHALE = 21;
  static constexpr int64_t GOLD_SELL_BELOW = 10'000'000'001, GOLD_SELL_UP_TO = 60'000'000'001;
  static constexpr int32_t COMBINE_TRIES = 50;
  // The bag item of that slot is the one to crystallize; the prompt for its target opens.
  void ChooseItemPhale(int32_t bagIndex);
  // The prompt's answer: the stars to reach.
  void SetPhaLeTarget(const std::string& target);
  // The bag commands for an item that can be crystallized.
  void phaLeItemCommands(const Item& item, std::vector<PanelCommand>& out);
  // A login with this account left: it goes to the front of the saved accounts.
  void AddAccount(const std::string& user, const std::string& pass);
  // The login and server-list screens, every frame while connected: the account to log in
  // with now (stored as "acc" and "pass"), or none.
  std::optional<SavedAccount> AutoLogin();
  // The character automation's fields of the state dump ("automation", "accounts").
  void dumpCharAutomation(nlohmann::json& out) const;
  // "pet2": the second companion's power and cultivation realm, and its training.
  void dumpSecondPet(nlohmann::json& out) const;
  // The "teleport to" command of a player's menu.
  void TeleportToPlayer(int32_t charId);
  // "vd": every bag item is thrown away, one every 300 ms.
  void RemoveAllItem();

  // ---- services for the other automation features ----
  // Puts the own character at (x, y) and reports it (twice more unless EFFECT_TELE is on).
  void MoveTo(int32_t x, int32_t y);
  // Goes to the first NPC of that template (when 50 pixels or more away) and focuses it.
  void GotoNpc(int32_t npcID);
  // Bag position of the first bag item of that template, or -1.
  int32_t FindItemIndex(int32_t idItem) const;
  void UseItem(int32_t itemId);
  void AttackMob(const std::shared_ptr<Mob>& m);
  void AttackChar();
  void SetUsedSkill(Skill& s);
  // The game screen's double tap on a map object: focus it, stop, and fire at it.
  void DoDoubleClickToObj(const MapObject& o);
  // Queues a line for the information line from any thread.
  void AddInfoSafe(std::string msg) { queue_.postInfo(std::move(msg)); }
  // Runs `task` on the frame thread, from any thread.
  void post(std::function<void()> task) { queue_.post(std::move(task)); }
  // Starts a worker thread of the hub; it ends when asked (the reset to the login screen, the
  // hub going) or by itself.
  void startWorker(std::string name, HubQueue::Worker body) { workers_.start(std::move(name), std::move(body)); }
  // The server list's text decoder: hex pairs ("-" ignored) XORed with the key, as UTF-8;
  // empty on any error.
  static std::string DecodeByteArrayString(std::string_view s, std::string_view key);
  // The timed effect with that icon is on the own character.
  bool isExistItemTime(int16_t iconId) const;

  // ---- the menus ----
  void OpenMenu();
  // Offers travel to a boss's map ("Đi tới", "Huỷ").
  void GoToBoss(int32_t mapId);
  void PaintMenuChat();  // the chat-command help, at its current page
  // One entry of the chat-command help: the command and what it does.
  struct ChatHelp {
    const char* command;
    const char* caption;
  };
  static const std::vector<ChatHelp>& chatHelp();
  static constexpr int32_t CHAT_HELP_PER_PAGE = 5;
  static int32_t chatHelpPages();
  int32_t chatHelpPage = 0;

  // ---- the settings tab ----
  struct SettingRow {
    int32_t page;
    std::string caption;
    bool value;
  };
  static constexpr int32_t SETTINGS_PAGES = 4;
  // The rows of a page, as shown (the logo rows are absent while ModNotLogo).
  std::vector<SettingRow> settingRows(int32_t page) const;
  // Flips the row's switch, stores it when the table says so and tells the player.
  void selectSetting(int32_t page, int32_t row);

  // ---- feature switches and their state ----
  bool canUpdate = false;
  bool autoAttack = false;
  bool autoWakeUp = false;
  bool isAutoPhaLe = false;
  bool isAutoVQMM = false;
  bool isPeanPet = false;
  bool isUpdateZones = false;
  bool userOpenZones = false;
  bool showCharsInMap = true, showInfoMe = false, isShowButton = true;
  bool isHighFps = false;
  bool isIntroOff = false;
  float gameSpeed = 2.0f;
  std::shared_ptr<Item> itemPhale;
  int32_t maxPhale = -1, currPhale = -1;
  int32_t paramIntrinsic = -1;
  std::string curSelectIntrinsic;
  bool isCollectAll = false, isOpenThuongDe = false, isPaintThuongDe = false;
  int64_t lastAutoAttack = 0, lastAutoWakeUp = 0, lastVQMM = 0, lastAutoChat = 0, lastAutoChatTG = 0,
          lastUpdateZones = 0, lastFilterTime = 0, lastFocusBoss = 0, lastPeanPet = 0;
  std::vector<ItemAuto> listItemAuto;
  std::vector<int32_t> listSkillsAuto;
  // Boss aids (switched from the boss menu).
  bool lineToBoss = false, focusBoss = false;
  // The boss notices of the system notice line (the last five).
  BossNotices bossNotices{formats::WorldData::builtin().names()};

  // ---- the variant's switches and values ----
  bool isVietnamese = false;
  bool isAutoChat = false;
  std::string textAutoChat;
  bool isAutoChatTG = false;
  std::string textAutoChatTG;
  bool isFilterItem = false, isAutoFilterItem = false, isShowFilterList = false;
  std::vector<ItemAutoFilter> listFilterItems;
  // The filter list's window, shown while isShowFilterList.
  FilterWindow filterWindow;
  bool isAutoBuying = false;
  // The automatic use, the filter and bulk buying over the lists above (set up by the hub).
  std::unique_ptr<AutoItems> autoItems;
  // Starts buying `num` of a special-currency shop item (the shop menu's 3006, 3008, 3009).
  void AutoBuyItem(int num, const Item& item) { autoItems->AutoBuyItem(num, item); }
  bool notifBoss = true, notifKillBoss = true;
  bool isdoBoss = false;
  std::string bossCanDo;
  int32_t zoneMacDinh = 0;
  int64_t currDoBoss = 0;
  int32_t indexAutoPoint = -1;
  int64_t pointIncrease = 0;
  bool autoPointForPet = false;
  bool isAutoLogin = false;
  struct AutoLoginState {
    bool waitToNextLogin = false;
    int64_t lastTry = 0;
  } autoLogin;
  std::vector<SavedAccount> accounts;
  bool isOpenAccMAnager = false;
  bool isInventory = false, isEffectInven = false, isLogo = false, isLogoGif = false, GiamDungLuong = false,
       AnPlayer = false, isShowID = false, isEditButton = false;
  int32_t isfpscao = 60;
  int32_t nhapUnicodePc = 2;  // 0 off, 1 by character, 2 hidden input field
  bool ModNotLogo = true, ModNotLogoGif = true;
  ButtonLayout buttonPositions = ButtonLayout::defaults();
  // Automatic use of the listed items ("autoitem" switches it).
  bool isAutoUseItem = true;
  // The map's background picture is drawn ("bg" turns it into a plain colour, "showbg" back).
  bool isPaintBg = true;
  // Hub panels during which a tap on the map does not walk.
  bool isShowMenuChat = false;

  // The scrolling notice line: the waiting texts, the first one at x.
  std::vector<std::string> listNotifTichXanh;
  int32_t xNotif = 0;
  // The players-in-map overlay's lines, by character id.
  std::map<int32_t, BanGhiHud> bangChuoiHud;

 private:
  struct Parts;
  // The hub's own pieces (scheduler helpers, menus, the overlays).
  void runScheduled(int64_t now);
  void updateNotifLine(int64_t now);
  void readStoredSettings();
  void storeSwitch(std::string_view record, bool value);
  bool hotkey(InputAction action);
  void toggleMassacre(int32_t action, const std::any& p);
  bool prefixCommand(const std::string& text);
  void zoneCommand(const std::string& argument);
  void setAutoChatText(const std::string& text);
  void setAutoChatWorldText(const std::string& text);
  void setBossToHunt(const std::string& name);
  void goBackPoint();
  void pointPrompt(const std::any& p);
  void itemListAction(int32_t idAction, const std::any& p);
  std::string pcInputName() const;
  // Tells the player the switch's new state: caption + "[Bật]"/"[Tắt]".
  void say(const std::string& text);
  void sayToggle(const std::string& caption, bool on);
  void showMenu(std::vector<HubMenuEntry> entries);
  void openTrainingMenu();
  void openPickMenu();
  void openPetMenu();
  void openBossMenu();
  void openOtherMenu();
  void openAccountMenu();
  void useFusionEarrings();
  void sendTradeInvitation();
  void togglePickUp();
  void SaveAcc();
  void LoadAcc();
  // The shortcut buttons' input (touch builds).
  void UpdateTouch();
  // The filter window's pointer step (its taps edit the list and the automatic mode).
  void filterListInput();
  void showFilterList(bool shown);
  // Where the game screen anchors the shortcut buttons.
  Point buttonAnchor() const;
  bool buttonsShown() const;
  // The "Lưu" (0) and "Reset" (1) buttons of edit mode.
  Point editButtonAt(int which) const;
  void pressButton(std::string_view name);
  void editButtons(const HubPointer& p, Point anchor);
  void paintCharsInMap(mGraphics& g, int top);
  void paintInfoMe(mGraphics& g);
  void paintFocusedEnemy(mGraphics& g);
  void paintNotifLine(mGraphics& g);
  void paintBossNotices(mGraphics& g);
  // A tap on a drawn boss notice offers travel to its map; true when it took the tap.
  bool tapBossNotice();
  nlohmann::json bossesState() const;
  void paintBossLines(mGraphics& g);
  // Returns the bottom of what it drew (the top of the overlay when nothing).
  int paintHunting(mGraphics& g);
  void paintThuongDe(mGraphics& g);
  bool infoLineReaction(std::string_view text);
  void warnUnlistedMob(int32_t templateId);
  void onServerAlert(const std::string& text);
  void onNpcDialog(int16_t npcId, const std::string& text);
  int32_t notifWidth(const std::string& text) const;
  std::shared_ptr<Char> me() const;
  int64_t now() const;
  // What the features of later work do when the hub runs them (ModFuncPending.cpp and the
  // feature files).
  void UseItemAuto();
  void DoFilter();
  void AutoAttack();
  void AutoHoiSinh();
  // The lucky wheel (ModFuncWheel.cpp): a spin, the chest emptied, the screen shown, and all of
  // it forgotten when the map or the session goes.
  void quayThuongDe();
  void onLuckyRoundShown();
  void resetThuongDe();
  void AutoFocusBoss();
  void DoBoss();
  void CollectAllThuongDe();
  void stopPoints();
  // The go-back trip (ModFuncGoBack.cpp): starts it to the remembered point, steps it.
  void GoBack();
  void stepGoBack();
  void setUpGoBack();
  nlohmann::json goBackState() const;

  HubParts p_;
  HubQueue queue_;
  HubWorkers workers_;
  bool vietnameseNoticeShown_ = false;
  int64_t lastNotifStep_ = 0;
  int64_t lastPetInfo_ = 0;
  // Shortcut buttons: the one dragged in edit mode, and where the drag started.
  std::optional<std::string> dragged_;
  NotBuiltYet notBuiltYet_;
  // Counts the starts of automatic potential points: a worker of an older start ends.
  int32_t pointRun_ = 0;
  int32_t intrinsicRun_ = 0;  // the same for the intrinsic reroll
  int32_t phaLeRun_ = 0;      // and for crystallizing
  bool phaLeOffered_ = false;  // the smith spoke (32) since crystallizing last confirmed
  // Crystallizing's worker and its steps on the frame thread (ModFuncCrystal.cpp).
  enum class PhaLeStep { Stop, Wait, Sell, Combine, Sent, Confirmed, Sold, Enough, Away };
  void AutoPhaLe();
  bool phaLeGoesOn(int32_t run);
  PhaLeStep phaLeRound(int32_t run);
  PhaLeStep phaLeCombine(int32_t run);
  PhaLeStep phaLeOffer(int32_t run);
  PhaLeStep phaLeConfirm(int32_t run);
  PhaLeStep BanVang(int32_t run);
  std::string islandName() const;
  int32_t collectRun_ = 0;    // and for the wheel chest's emptying
  int64_t openThuongDeAt_ = 0;  // when the wheel's screen was last asked for
  std::unique_ptr<ItemGame> itemGame_;  // the automatic items' view of the variant
  GoBackTrip goBackTrip_;
  std::unique_ptr<GoBackGame> goBackGame_;  // the trip's view of the variant
  void setUpAutoItems();
  nlohmann::json autoItemsState() const;
};

}  // namespace kvo
