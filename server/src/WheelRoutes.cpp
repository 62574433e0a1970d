// The lucky wheel (Wheel.h): the keeper's wheel menus, the spins (-127) and taking the chest
// into the bag. Prizes are drawn by weight with the world's chances.
#include <algorithm>
#include <array>
#include <string>

#include "Bag.h"
#include "Combat.h"
#include "Wheel.h"
#include "World.h"
#include "WorldMessages.h"
#include "wire/messages/Shop.h"

namespace kvo::server::wheel {

// The chest's limit is also declared with the character's data; the build stops when the two
// differ.
static_assert(CHEST_SIZE == CharacterPlay::WHEEL_CHEST_SIZE);

namespace {

struct Prize {
  int16_t templateId;
  int32_t quantity;
  // Its share of the sum of all weights, now 100, so a weight of 4 is drawn four times in a
  // hundred on average.
  int weight;
};
// Restoratives mostly, now and then a charm or a mystery chest.
constexpr std::array<Prize, 6> PRIZES = {{
    {8, 2, 30},    // Bình hồi máu
    {14, 2, 30},   // Bình hồi KI
    {12, 1, 20},   // Đậu hồi sức
    {11, 1, 10},   // Đá sao băng
    {15, 1, 6},    // Bùa sức mạnh
    {673, 1, 4},   // Rương bí ẩn
}};

// Positions in WHEEL_MENU; confirm() treats any other choice as closing.
constexpr int SPIN_ENTRY = 0, CHEST_ENTRY = 1;
const char* const WHEEL_ENTRY = "Vòng quay may mắn";
const std::vector<std::string> WHEEL_MENU = {"Quay bằng vàng", "Rương vòng quay", "Đóng"};
const char* const CHEST_TAB = "Rương\nvòng quay";

// Takes each weight off the roll until the rest fits. A roll of 65 passes the first two prizes (65
// - 30 - 30 = 5) and stops at template 12, which covers 61 to 80.
const Prize& draw(World& w) {
  int total = 0;
  for (const auto& p : PRIZES) total += p.weight;
  int64_t roll = w.random(1, total);
  for (const auto& p : PRIZES) {
    if (roll <= p.weight) return p;
    roll -= p.weight;
  }
  return PRIZES.back();
}

// Asks only for the map and the NPC's presence on it, not for the player's distance from the NPC.
bool atTheWheel(const Player& p) {
  return p.zone && p.zone->map().id == MAP && p.zone->map().npc(NPC) != nullptr;
}

// -127: what the screen shows, as item templates.
ByteArray wheelScreen(const std::vector<int16_t>& items) {
  myWriter out;
  // The count is one signed byte; the lists sent here are the six prizes or at most MAX_SPINS
  // results.
  out.writeByte(static_cast<int8_t>(items.size()));
  for (int16_t id : items) out.writeShort(id);
  return out.getData().value_or(ByteArray{});
}

void openScreen(Player& p) {
  std::vector<int16_t> faces;
  for (const auto& prize : PRIZES) faces.push_back(prize.templateId);
  // onCrackBall() refuses to spin without this flag, and World::leaveMap() clears it.
  p.wheelOpen = true;
  p.peer->send(toClient::LUCKY_ROUND, wheelScreen(faces));
}

void sendChest(World& w, Player& p) {
  messages::ShopTabEntry tab;
  tab.name = CHEST_TAB;
  const auto& chest = p.character->play.wheelChest;
  for (size_t i = 0; i < chest.size(); ++i) {
    const auto record = itemRecordOf(chest[i], w.content());
    messages::ShopItem item;
    item.templateId = chest[i].templateId;
    item.entryId = static_cast<int16_t>(i);
    item.quantity = chest[i].quantity;
    item.isMe = true;
    item.options = record.options;
    tab.items.push_back(std::move(item));
  }
  messages::ShopPanel panel;
  panel.type = messages::ShopPanel::CHEST;
  panel.tabs.push_back(std::move(tab));
  p.peer->send(toClient::SHOP, messages::encode(panel));
}

void onCrackBall(World& w, Player& p, myReader& in) {
  // Both bytes are read before any check, so a short payload throws and World::onMessage() drops
  // the connection.
  const int8_t kind = in.readByte();
  const int8_t spins = in.readByte();
  if (!p.wheelOpen || !atTheWheel(p) || p.dead()) {
    w.info(p, "Hãy mở vòng quay may mắn trước");
    return;
  }
  if (kind != BY_GOLD || spins < 1 || spins > MAX_SPINS) {
    w.info(p, "Vòng quay chỉ quay bằng vàng, mỗi lần 1 đến " + std::to_string(MAX_SPINS) + " lượt");
    return;
  }
  auto& play = p.character->play;
  // Checked for the whole request: with 45 prizes in the chest 5 spins pass and 6 are refused.
  // Nothing is paid or drawn until this and the gold check have passed.
  if (play.wheelChest.size() + static_cast<size_t>(spins) > CHEST_SIZE) {
    w.info(p, CHEST_FULL);
    return;
  }
  const int64_t cost = GOLD_PER_SPIN * spins;
  if (play.gold < cost) {
    w.info(p, "Bạn không đủ vàng để quay");
    return;
  }
  play.gold -= cost;
  std::vector<int16_t> won;
  for (int i = 0; i < spins; ++i) {
    const Prize& prize = draw(w);
    play.wheelChest.push_back({prize.templateId, prize.quantity});
    won.push_back(prize.templateId);
  }
  p.peer->send(toClient::LUCKY_ROUND, wheelScreen(won));
  combat::sendMoney(p);
  w.info(p, "Đã quay " + std::to_string(spins) + " lượt, phần thưởng ở rương vòng quay");
  w.changed(p);
}

}  // namespace

void nameEntries(int npcTemplate, const std::vector<int>& path, std::vector<std::string>& options) {
  // The entry is overwritten, not added, so a menu with fewer than three options stays as it is.
  if (npcTemplate == NPC && path.empty() && options.size() > static_cast<size_t>(KEEPER_ENTRY))
    options[static_cast<size_t>(KEEPER_ENTRY)] = WHEEL_ENTRY;
}

// menu.path tells the level: empty is the keeper's first menu, {KEEPER_ENTRY} the wheel's own. A
// false return leaves the path untouched for the NPC's own menu.
bool confirm(World& w, Player& p, int npcTemplate, int select) {
  if (npcTemplate != NPC || !atTheWheel(p)) return false;
  auto& menu = p.menu;
  if (menu.path.empty()) {
    if (select != KEEPER_ENTRY) return false;
    menu.path = {KEEPER_ENTRY};
    const std::string price = std::to_string(GOLD_PER_SPIN / 1'000'000) + " triệu vàng";
    p.peer->send(toClient::NPC_DIALOG, npcDialog(static_cast<int16_t>(NPC), "Mỗi lượt quay tốn " + price +
                                                                              ". Phần thưởng vào rương vòng quay.",
                                                 WHEEL_MENU));
    return true;
  }
  if (menu.path != std::vector<int>{KEEPER_ENTRY}) return false;
  // Reset before the choice is carried out, so the chest branch below marks a fresh menu and the
  // other choices leave none open.
  menu = {};
  if (select == SPIN_ENTRY) {
    openScreen(p);
  } else if (select == CHEST_ENTRY) {
    menu.npcTemplate = NPC;
    // takeAll() works only while this is set; resetting the menu closes the chest too.
    menu.wheelChestOpen = true;
    sendChest(w, p);
  } else {
    p.peer->send(toClient::CLOSE_DIALOG, {});
  }
  return true;
}

void takeAll(World& w, Player& p) {
  if (!p.menu.wheelChestOpen || !atTheWheel(p)) {
    w.info(p, "Hãy mở rương vòng quay trước");
    return;
  }
  auto& play = p.character->play;
  std::vector<BagItem> left;
  // A prize that does not fit is kept and the loop goes on, since a later one may still find room.
  for (const auto& prize : play.wheelChest)
    if (addToBag(play.bag, prize.templateId, prize.quantity, w.content()) < 0) left.push_back(prize);
  // Each prize is either kept or gone to the bag, so comparing the sizes is enough.
  const bool moved = left.size() != play.wheelChest.size();
  play.wheelChest = std::move(left);
  if (moved) {
    combat::sendBag(w, p);
    w.changed(p);
  }
  // Entry ids are positions in the chest, so the panel is sent again with the remaining prizes
  // renumbered.
  sendChest(w, p);
  w.info(p, play.wheelChest.empty() ? "Đã lấy hết vật phẩm trong rương vòng quay" : BAG_FULL);
}

}  // namespace kvo::server::wheel

namespace kvo::server {

void addWheelRoutes(RouteTable& t) {
  t.add({toServer::CRACK_BALL, Route::NO_SUB, Stage::InGame, &wheel::onCrackBall});
}

}  // namespace kvo::server
