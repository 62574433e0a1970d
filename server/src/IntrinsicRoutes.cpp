// Intrinsics (Intrinsics.h): the list (112) and the master's menu that opens a new one.
#include "Intrinsics.h"

#include "World.h"
#include "wire/messages/Companion.h"

namespace kvo::server {

namespace intrinsics {

namespace {

const char* const NONE_YET = "Chưa có nội tại";
const char* const QUESTION = "Mở ngẫu nhiên một nội tại mới? Nội tại đang có sẽ mất.";

void sendList(Player& p) {
  messages::IntrinsicList list;
  list.current = openedText(p.character->play.intrinsic);
  for (const auto& c : choices()) list.choices.push_back(choiceText(c));
  p.peer->send(toClient::INTRINSICS, messages::encode(list));
}

void openNew(World& w, Player& p) {
  const auto& all = choices();
  // The upper bound is the last index: with six choices the draw is asked for 0 to 5.
  const auto index = static_cast<size_t>(w.random(0, static_cast<int64_t>(all.size()) - 1));
  const Choice& c = all[index];
  auto& opened = p.character->play.intrinsic;
  opened = {static_cast<int8_t>(index), static_cast<int8_t>(w.random(c.lo, c.hi))};
  w.changed(p);
  w.info(p, "Bạn đã mở nội tại " + openedText(opened));
  sendList(p);
}

void onSpecialSkill(World& /*w*/, Player& p, myReader& in) {
  in.readByte();  // the panel's index: one list for all of them
  sendList(p);
}

}  // namespace

// An opened intrinsic refers to this list by position, so reordering or inserting entries changes
// what characters already hold; append new ones at the end.
const std::vector<Choice>& choices() {
  static const std::vector<Choice> all = {
      {"Tăng sức đánh", "+", 5, 15},   {"Tăng HP", "+", 5, 20},        {"Tăng KI", "+", 5, 20},
      {"Tăng giáp", "+", 5, 15},       {"Tăng chí mạng", "+", 1, 8},  {"Giảm sát thương nhận", "dưới ", 3, 10},
  };
  return all;
}

std::string choiceText(const Choice& c) {
  // The sign brings its own spacing: "dưới " with 3 and 10 gives "Giảm sát thương nhận dưới 3 đến
  // 10%".
  return c.name + " " + c.sign + std::to_string(c.lo) + " đến " + std::to_string(c.hi) + "%";
}

std::string openedText(const OpenedIntrinsic& opened) {
  // A negative or too large index reads as nothing opened, which keeps the lookup below in range.
  if (opened.choice < 0 || static_cast<size_t>(opened.choice) >= choices().size()) return NONE_YET;
  const Choice& c = choices()[static_cast<size_t>(opened.choice)];
  return c.name + " " + c.sign + std::to_string(opened.value) + "%";
}

// The meaning of select depends on p.menu: if the question was put before, it is the answer to it,
// otherwise an entry of the main menu.
void onMenu(World& w, Player& p, int8_t select) {
  const bool asked = p.menu.npcTemplate == NPC && p.menu.path == std::vector<int>{OPEN_NEW};
  // Cleared before acting, so one question allows one draw; a repeated YES is then read as a main
  // menu entry.
  p.menu = {};
  if (asked) {
    if (select == YES) openNew(w, p);
    else p.peer->send(toClient::CLOSE_DIALOG, {});
    return;
  }
  if (select == SHOW_LIST) {
    sendList(p);
  } else if (select == OPEN_NEW) {
    // This path is what makes the next select count as the answer to the question.
    p.menu = {NPC, {OPEN_NEW}};
    p.peer->send(toClient::NPC_DIALOG, npcDialog(NPC, QUESTION, {"Đồng ý", "Từ chối"}));
  } else {
    p.peer->send(toClient::CLOSE_DIALOG, {});
  }
}

}  // namespace intrinsics

void addIntrinsicRoutes(RouteTable& t) {
  t.add({toServer::SPECIAL_SKILL, Route::NO_SUB, Stage::InGame, &intrinsics::onSpecialSkill});
}

}  // namespace kvo::server
