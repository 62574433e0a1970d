/*
 * Turns what the player types, presses or picks in a menu into changes of the hub's switches or
 * requests to the server. Chat tries whole-word commands first and hands the rest to
 * prefixCommand, while UpdateKey goes through onHotkey; many of these paths end in perform, the
 * common switch over action numbers. A menu is a list of entries with a caption, an action number
 * and a payload in a std::any, and the matching branch of perform must cast to the exact type the
 * menu stored. Captions are built when a menu opens, so they show the switches as they stood then.
 * The massacre and pick-up switches live in PickMob, most others in the hub itself.
 */
#include "automation/ModFunc.h"
// What the player tells the hub: chat commands, hotkeys, the automation menus and their
// actions.
#include <algorithm>

#include "automation/AutoXmap.h"
#include "automation/PickMob.h"
#include "game/Actions.h"
#include "game/InputBinder.h"
#include "platform/Engine.h"
#include "platform/base/Text.h"
#include "protocol/Service.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/Pace.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

// The bracketed form goes into menu captions, the bare form of batTat into spoken replies.
std::string onOff(bool on) { return on ? "[Bật]" : "[Tắt]"; }
std::string batTat(bool on) { return on ? "Bật" : "Tắt"; }

constexpr int32_t MOVE_STEP = 100;  // pixels a movement hotkey moves
constexpr int32_t MAX_ZONE = 127;   // zones travel as one signed byte

// The names the fusion earrings go by in the bag.
constexpr std::string_view FUSION_NAMES[] = {"Bông tai", "Bông Tai", "Hoa tai hợp thể", "Hoa Tai Hợp Thể"};

// A number the player wrote in a caption: 2 as "2", 1.5 as "1.5".
std::string captionNumber(float v) {
  // std::to_string writes six decimals, so 1.5 arrives as "1.500000" and 2 as "2.000000". Because
  // the point is there, cutting zeros from the end stops at it at the latest: 10 becomes "10." and
  // keeps its own zero. The next step then drops a point left bare.
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// ---- chat commands ---------------------------------------------------------------------------

bool ModFunc::Chat(const std::string& text) {
  // The result tells the caller whether the text was taken as a command. Away from the game screen
  // no command runs.
  if (!p_.host.onGameScreen()) return false;
  if (text == "ak") {
    perform(A_AUTO_ATTACK);
  } else if (text == "ts") {
    perform(A_TAN_SAT);
  } else if (text == "tsnguoi") {
    perform(A_TAN_SAT_PLAYER);
  } else if (text == "loadskill") {
    perform(A_LOAD_SKILL);
  } else if (text == "vqmm") {
    // Cleared whichever way the switch goes, so turning the automation off does not bring the
    // picture back.
    isPaintThuongDe = false;
    isAutoVQMM = !isAutoVQMM;
    say("Auto VQMM: " + batTat(isAutoVQMM));
  } else if (text == "ukhu") {
    isUpdateZones = !isUpdateZones;
    say("Tự động cập nhật khu: " + batTat(isUpdateZones));
  } else if (text == "bpa") {
    p_.host.analogToolOption();
  } else if (text == "dbx") {
    isdoBoss = !isdoBoss;
    say("Tự động dò boss: " + batTat(isdoBoss));
  } else if (text == "gtv") {
    // On a PC the command is refused but still counts as taken, and neither the switch nor its
    // stored value changes.
    if (p_.host.isPC()) {
      say("Gõ Tiếng Việt không hỗ trợ trên PC");
      return true;
    }
    isVietnamese = !isVietnamese;
    storeSwitch(RecordNames::vietnamese, isVietnamese);
    say("Gõ Tiếng Việt: " + batTat(isVietnamese));
  } else if (text == "boss") {
    perform(A_BOSS_NOTICE);
  } else if (text == "bg" || text == "showbg") {
    // These two words set the background instead of flipping it, so repeating one changes nothing.
    isPaintBg = text == "showbg";
    say(isPaintBg ? "Đã hiển thị ảnh nền" : "Đã đặt hình nền trơn");
  } else if (text == "autoitem") {
    isAutoUseItem = !isAutoUseItem;
    sayToggle("Auto dùng item ", isAutoUseItem);
  } else {
    return prefixCommand(text);
  }
  return true;
}

// Each prefix ends in a space, which keeps "atc " from matching a text that starts with "atctg "
// and a lone "k" from counting as a zone command. The first match in the table wins.
bool ModFunc::prefixCommand(const std::string& text) {
  struct Prefix {
    std::string_view prefix;
    void (ModFunc::*run)(const std::string& argument);
  };
  static constexpr Prefix PREFIXES[] = {
      {"k ", &ModFunc::zoneCommand},      {"s ", &ModFunc::ChangeGameSpeed},
      {"atc ", &ModFunc::setAutoChatText}, {"atctg ", &ModFunc::setAutoChatWorldText},
      {"do ", &ModFunc::setBossToHunt},
  };
  for (const Prefix& p : PREFIXES) {
    if (!text.starts_with(p.prefix)) continue;
    // The prefix goes wherever it occurs; the rest is the argument.
    std::string argument = text;
    // For "k 5" one pass finds the prefix at 0 and leaves "5"; the next finds none and ends the
    // loop.
    for (size_t at; (at = argument.find(p.prefix)) != std::string::npos;) argument.erase(at, p.prefix.size());
    (this->*p.run)(argument);
    // The handlers return nothing, so a command whose argument was refused still counts as taken.
    return true;
  }
  return false;
}

void ModFunc::zoneCommand(const std::string& argument) {
  int64_t zone = 0;
  // Text that is no number in range is dropped without a message. The range check comes before the
  // cast, so the narrowing loses nothing.
  if (wholeNumber(argument, 0, MAX_ZONE, zone)) p_.actions.changeZone(static_cast<int32_t>(zone));
}

// The limit counts bytes, and accented Vietnamese letters take two or three each in UTF-8, so it
// holds fewer letters than its number suggests.
void ModFunc::setAutoChatText(const std::string& text) { textAutoChat = Utf8Chars::capBytes(text, MAX_CHAT_TEXT_BYTES); }

void ModFunc::setAutoChatWorldText(const std::string& text) {
  textAutoChatTG = Utf8Chars::capBytes(text, MAX_CHAT_TEXT_BYTES);
}

void ModFunc::setBossToHunt(const std::string& name) {
  // Trimmed before it is capped, so outer spaces do not use up the limit. A name of nothing but
  // spaces leaves the target empty.
  bossCanDo = Utf8Chars::capBytes(std::string(trim(name)), MAX_CHAT_TEXT_BYTES);
  say("Boss cần dò: " + bossCanDo);
}

// ---- hotkeys -------------------------------------------------------------------------------

bool ModFunc::UpdateKey(int32_t key) {
  const auto action = InputBinder::typedAction(key);
  // A key bound to no typed action, or to one the hub does not handle, gives false and changes
  // nothing here.
  return action && onHotkey(*action);
}

bool ModFunc::onHotkey(InputAction action) {
  // The local hides the method of the same name from its own declaration on, so the call needs the
  // explicit this.
  const auto me = this->me();
  switch (action) {
    case InputAction::HubMoveLeft: MoveTo(me->cx - MOVE_STEP, me->cy); break;
    case InputAction::HubMoveRight: MoveTo(me->cx + MOVE_STEP, me->cy); break;
    case InputAction::HubMoveUp: MoveTo(me->cx, me->cy - MOVE_STEP); break;
    case InputAction::HubMoveDown: MoveTo(me->cx, me->cy + MOVE_STEP); break;
    // This word and "ukhu" below are sent as chat and must match the words Chat compares with;
    // renaming one there means renaming it here.
    case InputAction::HubBossCommand: p_.host.chatFromMe("boss"); break;
    case InputAction::HubCapsule: UseItem(ITEM_CAPSULE_VIP); break;
    case InputAction::HubTrainingCharm: UseItem(ITEM_TRAINING_CHARM); break;
    case InputAction::HubFriends:
      p_.service.friend_(0, -1);
      p_.host.startWaitDlg();
      break;
    case InputAction::HubFusion: useFusionEarrings(); break;
    case InputAction::HubTrade: sendTradeInvitation(); break;
    case InputAction::HubZoneUpdates: p_.host.chatFromMe("ukhu"); break;
    case InputAction::HubTravelLeft: p_.autoXmap.LoadMapLeft(); break;
    case InputAction::HubTravelCenter: p_.autoXmap.LoadMapCenter(); break;
    case InputAction::HubTravelRight: p_.autoXmap.LoadMapRight(); break;
    case InputAction::HubZoneList:
      // Set before the request goes out, so the mark is already there when the answer is handled.
      userOpenZones = true;
      p_.service.openUIZone();
      break;
    case InputAction::HubPickUp: togglePickUp(); break;
    case InputAction::HubAutoAttack: perform(A_AUTO_ATTACK); break;
    case InputAction::HubMenu: OpenMenu(); break;
    default: return false;
  }
  return true;
}

// Uses the first bag item whose name contains one of the listed names, so a name with further
// words still matches. Empty slots and items without a template are passed over.
void ModFunc::useFusionEarrings() {
  for (const auto& item : me()->arrItemBag) {
    if (!item || !item->template_) continue;
    const std::string& name = item->template_->name;
    // The search is case-sensitive, which is why both spellings of each name are in the table.
    if (std::any_of(std::begin(FUSION_NAMES), std::end(FUSION_NAMES),
                    [&](std::string_view n) { return name.find(n) != std::string::npos; })) {
      p_.service.useItem(0, 1, static_cast<int8_t>(item->indexUI), -1);
      return;
    }
  }
  say("Không có bông tai trong hành trang");
}

void ModFunc::sendTradeInvitation() {
  // The focus is a weak reference: if that character is gone, lock gives null and no invitation is
  // sent.
  const auto other = me()->charFocus.lock();
  if (!other) return;
  p_.service.giaodich(0, other->charID, -1, -1);
  say("Đã gửi lời mời giao dịch đến " + other->cName);
}

void ModFunc::togglePickUp() {
  PickMob& pick = p_.pickMob;
  pick.IsAutoPickItems = !pick.IsAutoPickItems;
  say("Tự động nhặt: " + batTat(pick.IsAutoPickItems));
}

// ---- menus ---------------------------------------------------------------------------------

void ModFunc::showMenu(std::vector<HubMenuEntry> entries) { p_.host.showMenu(std::move(entries), {}); }

// Each number here has its case in perform. The travel entry is handed on to the map automation,
// the others open a submenu built below.
void ModFunc::OpenMenu() {
  showMenu({{"Bản đồ", A_TRAVEL_MENU, {}},
            {"Luyện tập", A_TRAINING, {}},
            {"Nhặt đồ", A_PICK, {}},
            {"Đệ tử", A_PET, {}},
            {"BOSS", A_BOSS, {}},
            {"Khác", A_OTHER, {}}});
}

// Offers one entry for each kind of living monster on the map that is not yet on the massacre
// list, followed by the switches. With three monsters of template 5 and one of template 7, and 7
// already listed, a single monster entry appears, for 5.
void ModFunc::openTrainingMenu() {
  const PickMob& pick = p_.pickMob;
  std::vector<HubMenuEntry> entries;
  std::vector<int32_t> offered;
  for (const auto& mob : p_.map.vMob) {
    if (!mob || mob->isMobMe || mob->isDeadState() || mob->hp <= 0) continue;
    const int32_t t = mob->templateId;
    const bool listed = std::find(pick.TypeMobsTanSat.begin(), pick.TypeMobsTanSat.end(), t) != pick.TypeMobsTanSat.end();
    if (listed || std::find(offered.begin(), offered.end(), t) != offered.end()) continue;
    offered.push_back(t);
    // A monster whose template is not found is shown by its number instead of a name.
    const MobTemplate* tpl = mob->getTemplate(p_.world.arrMobTemplate);
    // The entry shares ownership of the monster, so its template can still be read if the map
    // drops it before the player picks.
    entries.push_back({"Tàn sát " + (tpl ? tpl->name : std::to_string(t)), A_TAN_SAT_MOB, mob});
  }
  entries.push_back({"Tàn sát " + onOff(pick.tanSat), A_TAN_SAT, {}});
  entries.push_back({"Tàn sát\nngười " + onOff(pick.tsPlayer), A_TAN_SAT_PLAYER, {}});
  entries.push_back({"Tự đánh " + onOff(autoAttack), A_AUTO_ATTACK, {}});
  entries.push_back({"Né siêu quái " + onOff(pick.neSieuQuai), A_AVOID_SUPER, {}});
  entries.push_back({"Vượt địa hình " + onOff(pick.vuotDiaHinh), A_CROSS_TERRAIN, {}});
  entries.push_back({"Dịch chuyển\n" + onOff(pick.telePem), A_TELE_MOB, {}});
  entries.push_back({"Goback Tọa Độ " + onOff(pick.isGoBack), A_GO_BACK, {}});
  entries.push_back({"Xoá danh sách tàn sát", A_TAN_SAT_CLEAR, {}});
  showMenu(std::move(entries));
}

void ModFunc::openPickMenu() {
  const PickMob& pick = p_.pickMob;
  showMenu({{"Tự động nhặt " + onOff(pick.IsAutoPickItems), A_AUTO_PICK, {}},
            {"Nhặt tất cả " + onOff(pick.IsPickItemsAll), A_PICK_ALL, {}},
            {"Nhặt xa\n" + onOff(pick.IsPickItemsDis), A_PICK_FAR, {}},
            {"Xem DS lọc đồ", A_FILTER_LIST, {}},
            {"Tự động lọc đồ", A_AUTO_FILTER, {}}});
}

void ModFunc::openPetMenu() { showMenu({{"Buff đậu cho đệ " + onOff(isPeanPet), A_PET_BEANS, {}}}); }

void ModFunc::openBossMenu() {
  showMenu({{"Thông báo BOSS " + onOff(notifBoss), A_BOSS_NOTICE, {}},
            {"Thông báo tiêu diệt BOSS " + onOff(notifKillBoss), A_BOSS_KILL_NOTICE, {}},
            {"Đường tới BOSS " + onOff(lineToBoss), A_BOSS_LINE, {}},
            {"Focus BOSS " + onOff(focusBoss), A_BOSS_FOCUS, {}}});
}

void ModFunc::GoToBoss(int32_t mapId) {
  // The map number travels as a string because the travel action casts to std::string and parses
  // it; a plain integer would be answered as an invalid place.
  const std::string id = std::to_string(mapId);
  showMenu({{"Đi tới\nMAP " + id, A_BOSS_TRAVEL, id}, {"Huỷ", A_BOSS_TRAVEL_CANCEL, {}}});
}

std::string ModFunc::pcInputName() const {
  static constexpr const char* NAMES[] = {" (tắt)", " (ký tự)", " (ô nhập ẩn)"};
  // The clamp keeps the index inside the three names whatever value the field holds.
  return NAMES[std::clamp(nhapUnicodePc, 0, 2)];
}

void ModFunc::openOtherMenu() {
  const int fps = p_.engine.targetFrameRate();
  showMenu({{"FPS\nGame\n[" + std::to_string(fps) + "]", A_FPS_PROMPT, {}},
            {"Tốc độ\nGame\n[" + captionNumber(p_.engine.timeScale()) + "]", A_SPEED_PROMPT, {}},
            {"Nhịp\nGame\n[" + captionNumber(p_.pace.pace) + "]", A_PACE_PROMPT, {}},
            {"Giảm\nĐồ Hoạ", A_REDUCE_GRAPHICS, {}},
            {"Load ô\nskill", A_LOAD_SKILL, {}},
            {"Nhập PC\n[" + std::to_string(nhapUnicodePc) + "]", A_PC_INPUT, {}}});
}

void ModFunc::openAccountMenu() {
  std::vector<HubMenuEntry> entries;
  // Each account gets two entries, and each carries its own copy of the account rather than a
  // position, so a pick does not depend on the list staying in the same order.
  for (const SavedAccount& a : accounts) {
    entries.push_back({a.user, A_ACCOUNT_USE, a});
    entries.push_back({"Xoá\n" + a.user, A_ACCOUNT_REMOVE, a});
  }
  entries.push_back({"Đóng", A_ACCOUNTS_CLOSE, {}});
  showMenu(std::move(entries));
}

const std::vector<ModFunc::ChatHelp>& ModFunc::chatHelp() {
  // Built once, on the first call, and the order here is the order of the pages. It is text alone:
  // a new command in Chat or prefixCommand has to be added here by hand to be shown.
  static const std::vector<ChatHelp> help = {
      {"ak", "Bật/tắt tự động tấn công"},   {"ts", "Bật/tắt chế độ tàn sát"},
      {"k X", "Chuyển đến khu X (VD: k 5)"}, {"s X", "Thay đổi tốc độ game (1-10)"},
      {"ukhu", "Bật/tắt cập nhật khu tự động"}, {"vqmm", "Bật/tắt tự động VQMM"},
      {"gtv", "Bật/tắt gõ Tiếng Việt"},     {"bg", "set hình nền game"},
      {"showbg", "Để Hiển thị ảnh nền"},     {"autoitem", "Bật Tắt Auto dùng item"},
      {"loadskill", "Tải lại ô skill"},
  };
  return help;
}

int32_t ModFunc::chatHelpPages() {
  const auto n = static_cast<int32_t>(chatHelp().size());
  // Rounds up so that a partly filled last page counts: with 11 entries and 4 to a page, (11 + 3)
  // / 4 gives 3.
  return (n + CHAT_HELP_PER_PAGE - 1) / CHAT_HELP_PER_PAGE;
}

void ModFunc::PaintMenuChat() {
  // The page may come unchecked from a menu payload, so it is brought into range here. The help
  // list is not empty, so the upper bound is at least 0, as std::clamp requires.
  chatHelpPage = std::clamp(chatHelpPage, 0, chatHelpPages() - 1);
  isShowMenuChat = true;
  std::vector<HubMenuEntry> entries;
  const auto& help = chatHelp();
  const size_t from = static_cast<size_t>(chatHelpPage * CHAT_HELP_PER_PAGE);
  for (size_t i = from; i < std::min(help.size(), from + CHAT_HELP_PER_PAGE); ++i)
    entries.push_back({std::string(help[i].command) + "\n" + help[i].caption, A_CHAT_HELP_PICK, std::string(help[i].command)});
  // The target page is stored as int32_t, the type perform casts to. With another integer type the
  // cast would fail and the same page would open again.
  if (chatHelpPage > 0) entries.push_back({"Trang trước", A_CHAT_HELP_PAGE, chatHelpPage - 1});
  if (chatHelpPage + 1 < chatHelpPages()) entries.push_back({"Trang sau", A_CHAT_HELP_PAGE, chatHelpPage + 1});
  p_.host.showMenu(std::move(entries), CHAT_HELP_TITLE);
}

// ---- actions -------------------------------------------------------------------------------

void ModFunc::toggleMassacre(int32_t action, const std::any& p) {
  // The two massacre modes exclude each other: each branch turns the other mode off first, even
  // when its own ends up off. A bool payload sets the mode to that value; without one the mode
  // flips.
  PickMob& pick = p_.pickMob;
  const bool* given = std::any_cast<bool>(&p);
  if (action == A_TAN_SAT) {
    pick.tsPlayer = false;
    pick.tanSat = given ? *given : !pick.tanSat;
    sayToggle("Tàn sát ", pick.tanSat);
  } else {
    pick.tanSat = false;
    pick.tsPlayer = given ? *given : !pick.tsPlayer;
    sayToggle("Tàn sát người ", pick.tsPlayer);
  }
}

// Payloads are read with the pointer form of any_cast, which gives null on a missing or different
// type instead of throwing, so each branch has to test it. An unknown action number does nothing.
void ModFunc::perform(int32_t idAction, const std::any& p) {
  PickMob& pick = p_.pickMob;
  auto flip = [&](bool& field, const std::string& caption) {
    field = !field;
    sayToggle(caption, field);
  };
  switch (idAction) {
    case A_BOSS_TRAVEL: {
      const std::string* text = std::any_cast<std::string>(&p);
      int64_t mapId = 0;
      // The upper bound makes the cast to int32_t below lossless.
      if (!text || !wholeNumber(*text, 0, INT32_MAX, mapId)) {
        say("Địa điểm không hợp lệ!");
        return;
      }
      p_.autoXmap.StartRunToMapId(static_cast<int32_t>(mapId));
      say("Di chuyển đến boss ở MAP " + std::to_string(mapId));
      break;
    }
    case A_BOSS_TRAVEL_CANCEL: say("Đã huỷ di chuyển đến Boss"); break;
    case A_PET: openPetMenu(); break;
    case A_PET_BEANS: flip(isPeanPet, "Buff đậu cho đệ "); break;
    case A_BOSS: openBossMenu(); break;
    case A_GO_BACK: goBackPoint(); break;
    case A_AUTO_ATTACK: flip(autoAttack, "Tự đánh "); break;
    case A_AVOID_SUPER: flip(pick.neSieuQuai, "Né siêu quái "); break;
    case A_TAN_SAT:
    case A_TAN_SAT_PLAYER: toggleMassacre(idAction, p); break;
    case A_TRAINING: openTrainingMenu(); break;
    case A_TAN_SAT_MOB:
      if (const auto* mob = std::any_cast<std::shared_ptr<Mob>>(&p); mob && *mob) {
        const int32_t t = (*mob)->templateId;
        // Keeps each template on the list once, also when the pick comes from a menu opened before
        // the kind was added.
        if (std::find(pick.TypeMobsTanSat.begin(), pick.TypeMobsTanSat.end(), t) == pick.TypeMobsTanSat.end())
          pick.TypeMobsTanSat.push_back(t);
        // Passes true rather than flipping: with the massacre already running, picking a second
        // kind of monster would otherwise switch it off.
        toggleMassacre(A_TAN_SAT, true);
        const MobTemplate* tpl = (*mob)->getTemplate(p_.world.arrMobTemplate);
        say("Tàn sát " + (tpl ? tpl->name : std::to_string(t)));
      }
      break;
    case A_TAN_SAT_CLEAR:
      // Empties the list but leaves the massacre switch as it is.
      pick.TypeMobsTanSat.clear();
      say("Đã xoá danh sách quái tàn sát!");
      break;
    case A_BOSS_NOTICE: flip(notifBoss, "Thông báo BOSS "); break;
    case A_BOSS_KILL_NOTICE: flip(notifKillBoss, "Thông báo tiêu diệt BOSS "); break;
    case A_BOSS_LINE: flip(lineToBoss, "Đường tới BOSS "); break;
    case A_BOSS_FOCUS: flip(focusBoss, "Focus BOSS "); break;
    case A_OTHER: openOtherMenu(); break;
    case A_SPEED_PROMPT: p_.host.openPrompt(PROMPT_SPEED, "1 đến 100"); break;
    case A_PACE_PROMPT: p_.host.openPrompt(PROMPT_PACE, "0.5 đến 4"); break;
    case A_FPS_PROMPT: p_.host.openPrompt(PROMPT_FPS, "FPS"); break;
    case A_LOAD_SKILL:
      p_.host.loadSkillSlots();
      say("Đã load ô skill");
      break;
    case A_REDUCE_GRAPHICS:
      // Both switches flip together, but the second alone is stored and announced.
      isEffectInven = !isEffectInven;
      GiamDungLuong = !GiamDungLuong;
      storeSwitch(RecordNames::background, GiamDungLuong);
      sayToggle("Giảm Dung Lượng ", GiamDungLuong);
      break;
    case A_PC_INPUT:
      // Steps through 0, 1 and 2 and back: from 2, (2 + 1) % 3 gives 0.
      nhapUnicodePc = (nhapUnicodePc + 1) % 3;
      say("Nhập PC: " + std::to_string(nhapUnicodePc) + pcInputName());
      break;
    case A_CROSS_TERRAIN: flip(pick.vuotDiaHinh, "Vượt địa hình "); break;
    case A_TELE_MOB: flip(pick.telePem, "Dịch chuyển đến quái\n"); break;
    case A_PICK: openPickMenu(); break;
    case A_AUTO_PICK: flip(pick.IsAutoPickItems, "Tự động nhặt "); break;
    case A_PICK_ALL: flip(pick.IsPickItemsAll, "Nhặt tất cả "); break;
    case A_PICK_FAR: flip(pick.IsPickItemsDis, "Nhặt xa "); break;
    case A_FILTER_LIST:
      showFilterList(!isShowFilterList);
      say("Đã mở danh sách lọc đồ");
      break;
    case A_AUTO_FILTER: flip(isAutoFilterItem, "Tự động lọc đồ "); break;
    case A_POINT_PROMPT: pointPrompt(p); break;
    case A_ACCOUNTS_OPEN:
      isOpenAccMAnager = true;
      openAccountMenu();
      break;
    case A_ACCOUNTS_CLOSE: isOpenAccMAnager = false; break;
    case A_ACCOUNT_USE:
      if (const auto* a = std::any_cast<SavedAccount>(&p)) {
        // loginSetUserPass takes no arguments, so both records are written before it is called.
        // AutoLogin looks up the same user record, so this pick also decides which saved account
        // it prefers.
        Rms& rms = p_.rms();
        rms.saveRMSString(RecordNames::acc, a->user);
        rms.saveRMSString(RecordNames::pass, a->pass);
        p_.host.loginSetUserPass();
      }
      break;
    case A_ACCOUNT_REMOVE:
      if (const auto* a = std::any_cast<SavedAccount>(&p)) {
        // Found by comparing entries, not by position; an account no longer in the list removes
        // nothing.
        std::erase(accounts, *a);
        SaveAcc();
      }
      break;
    case A_AUTO_ITEM_ADD:
    case A_AUTO_ITEM_REMOVE:
    case A_FILTER_ADD:
    case A_FILTER_REMOVE:
    case AutoItems::ACTION_BUY_20:
    case AutoItems::ACTION_BUY_50:
    case AutoItems::ACTION_BUY_100: itemListAction(idAction, p); break;
    case A_TRAVEL_MENU: p_.autoXmap.ShowXmapMenu(); break;
    case A_CHAT_HELP_PICK:
      isShowMenuChat = false;
      if (const auto* command = std::any_cast<std::string>(&p)) p_.host.openChatWith(*command);
      break;
    case A_CHAT_HELP_PAGE:
      // Stored as it comes, since PaintMenuChat clamps it before use. Without a number the current
      // page is drawn again.
      if (const auto* page = std::any_cast<int32_t>(&p)) chatHelpPage = *page;
      PaintMenuChat();
      break;
    default: break;
  }
}

// Expects a text of two parts: "2-True" gives index 2 and the pet, "2-False" the same index
// without the pet. Any second part other than "True" counts as false. A wrong number of parts or
// an index outside 0 to 4 leaves everything as it was.
void ModFunc::pointPrompt(const std::any& p) {
  const std::string* text = std::any_cast<std::string>(&p);
  if (!text) return;
  const auto parts = split(*text, "-");
  int64_t index = 0;
  if (parts.size() != 2 || !wholeNumber(parts[0], 0, 4, index)) return;
  indexAutoPoint = static_cast<int32_t>(index);
  autoPointForPet = trim(parts[1]) == "True";
  // The prompt carries neither the index nor the pet flag, so both fields are set before it opens.
  p_.host.hidePanel();
  p_.host.openPrompt(PROMPT_POINT, "VD: 220000");
}

// The item menus' automation commands: the lists' edits say what they did; buying goes on
// over the next steps.
void ModFunc::itemListAction(int32_t idAction, const std::any& p) {
  const auto* item = std::any_cast<std::shared_ptr<Item>>(&p);
  // An empty payload, a null item and an item without a template all end here, so the calls below
  // get an item whose template is set.
  if (!item || !*item || !(*item)->template_) return;
  const Item& it = **item;
  switch (idAction) {
    case A_AUTO_ITEM_ADD: autoItems->AddOrRemoveAutoItem(it, true); break;
    case A_AUTO_ITEM_REMOVE: autoItems->AddOrRemoveAutoItem(it, false); break;
    case A_FILTER_ADD: autoItems->AddOrRemoveFilterItem(it, true); break;
    case A_FILTER_REMOVE: autoItems->AddOrRemoveFilterItem(it, false); break;
    // The amount is fixed by the action number; the payload carries nothing but the item.
    case AutoItems::ACTION_BUY_20: AutoBuyItem(20, it); break;
    case AutoItems::ACTION_BUY_50: AutoBuyItem(50, it); break;
    case AutoItems::ACTION_BUY_100: AutoBuyItem(100, it); break;
    default: break;
  }
}

}  // namespace kvo
