#pragma once
// The side panel's own tabs, in the order the panel shows them: the bag ("Hành trang"), the
// character, its skills, the main quest, the zones of the map, the friend list, the message
// log, the sound, the shop opened last, the intrinsics and the second companion.
#include <cstdint>
#include <memory>
#include <string>

#include "game/PanelTab.h"

namespace kvo {

class Main;
class ModFunc;
class Panel;

std::unique_ptr<PanelTab> makeBagTab(Main& main, Panel& panel);
std::unique_ptr<PanelTab> makeCharacterTab(Main& main);
std::unique_ptr<PanelTab> makeSkillTab(Main& main);
std::unique_ptr<PanelTab> makeQuestTab(Main& main);
std::unique_ptr<PanelTab> makeZoneTab(Main& main);
std::unique_ptr<PanelTab> makeFriendTab(Main& main, Panel& panel);
std::unique_ptr<PanelTab> makeChatTab(Main& main, Panel& panel);
std::unique_ptr<PanelTab> makeSoundTab(Main& main);
std::unique_ptr<PanelTab> makeShopTab(Main& main, Panel& panel);
std::unique_ptr<PanelTab> makeIntrinsicTab(Main& main, Panel& panel);
std::unique_ptr<PanelTab> makeCompanionTab(Main& main);

// The automation's commands on bag items (automatic use, the filter) and on shop items (bulk
// buying), run as the hub's actions.
void addAutoItemCommands(Panel& panel, ModFunc& hub);

// The panel's input line for a private line to that player.
void openPrivateChat(Main& main, Panel& panel, int32_t charId, const std::string& name);
// A private line to that player, kept in the message log as sent.
void sendPrivateLine(Main& main, int32_t charId, const std::string& name, const std::string& text);

// 1234567 -> "1.234.567", as the game writes amounts.
std::string groupedNumber(int64_t value);
// A caption of several lines ("Thêm vào\nAutoItem") on one line, for a button or a header.
std::string oneLine(std::string text);

}  // namespace kvo
