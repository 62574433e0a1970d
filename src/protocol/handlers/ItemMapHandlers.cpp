// Items on the ground: placed, dropped, picked up and removed.
#include "platform/base/Text.h"
#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"

namespace kvo::handlers {

namespace {

// An owner id equal to this value changes the message layout: itemPlaced then reads one more
// short, the radius.
constexpr int32_t OWNER_SHARED = -2;
const char* const RECEIVE_CAPTION = "Bạn nhận được";

}  // namespace

// 68: an item placed on the ground.
void itemPlaced(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int16_t groundId = r.readShort();
  int16_t templateId = r.readShort();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  int32_t owner = r.readInt();
  // The radius is on the wire only for a shared item; for another owner nothing more is read and
  // the radius is 0.
  int16_t radius = owner == OWNER_SHARED ? r.readShort() : 0;
  mapState(c).addItemMap(std::make_shared<ItemMap>(
      owner, groundId, world(c).itemTemplates.get(templateId), x, y, radius));
}

// -14: an item dropped by another character.
void itemDroppedByChar(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int32_t charId = r.readInt();
  int16_t groundId = r.readShort();
  int16_t templateId = r.readShort();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  auto ch = mapState(c).findCharInMap(charId);
  // The item starts from the dropper's position. If that character is not on the map, the start
  // equals the landing point, so there is no distance to cover.
  int32_t fromX = ch ? ch->cx : x;
  int32_t fromY = ch ? ch->cy : y;
  mapState(c).addItemMap(std::make_shared<ItemMap>(
      groundId, world(c).itemTemplates.get(templateId), fromX, fromY, x, y));
}

// -18: the own character drops the item of a bag slot.
void itemDroppedByMe(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int8_t index = r.readByte();
  int16_t groundId = r.readShort();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  auto mine = me(c);
  // The index is a signed byte from the server. With 20 slots, -1 and 20 both return here and
  // leave bag and ground unchanged.
  if (index < 0 || index >= static_cast<int>(mine->arrItemBag.size())) return;
  auto& slot = mine->arrItemBag[static_cast<size_t>(index)];
  if (!slot) return;
  // The ground item takes its template from the slot, so it must be built before the reset below,
  // which leaves the slot null.
  mapState(c).addItemMap(
      std::make_shared<ItemMap>(groundId, slot->template_, mine->cx, mine->cy, x, y));
  // The entry is emptied, not erased, so the later slots keep their indexes.
  slot.reset();
}

namespace {

// The item flies to `ch` and is no longer on the ground.
void flyTo(HandlerContext& c, const std::shared_ptr<ItemMap>& item, Char& ch) {
  // The caller's shared pointer keeps the item alive after it leaves the ground list.
  item->IdCharMove = ch.charID;
  item->setPoint(ch.cx, ch.cy);
  mapState(c).vItemMap.removeElement(item);
}

}  // namespace

// -19: another character picks an item up.
void itemPickedByChar(HandlerContext& c, Message& msg) {
  int16_t groundId = in(msg).readShort();
  int32_t charId = in(msg).readInt();
  MapState& ms = mapState(c);
  auto item = ms.findItemMap(groundId);
  auto ch = ms.findCharInMap(charId);
  if (!item) return;
  // With nobody on the map to fly to, the item just disappears from the ground.
  if (!ch) {
    ms.vItemMap.removeElement(item);
    return;
  }
  faceTo(*ch, item->x);
  flyTo(c, item, *ch);
}

namespace {

// A type other than these three adds nothing; the money strings are rebuilt in either case.
void addMoney(Char& mine, int type, int16_t quantity) {
  if (type == Item::TYPE_GOLD) mine.xu += quantity;
  else if (type == Item::TYPE_DIAMOND) mine.luong += quantity;
  else if (type == Item::TYPE_DIAMOND_LOCK) mine.luongKhoa += quantity;
  mine.refreshMoneyStrings();
}

}  // namespace

// -20: the own character picks an item up.
void itemPickedByMe(HandlerContext& c, Message& msg) {
  int16_t groundId = in(msg).readShort();
  std::string text = in(msg).readUTF();
  int16_t quantity = in(msg).readShort();
  MapState& ms = mapState(c);
  auto mine = me(c);
  mine->itemFocus.reset();
  auto item = ms.findItemMap(groundId);
  // -1 means that the item is not on the ground list or has no template.
  int type = item && item->template_ ? item->template_->type : -1;
  // Money is credited before the text is looked at, because both text branches return early.
  if (item) {
    addMoney(*mine, type, quantity);
    flyTo(c, item, *mine);
  }
  // A server text replaces the line or floating amount built below.
  if (!text.empty()) {
    // A one-character text is a server marker, not for the player.
    if (Utf8Chars::count(text) == 1) {
      mSystem::debug("-20 pick-up text: " + text);
      return;
    }
    addInfo(c, text);
    ms.playSound(WorldEvent::SOUND_PICK_ITEM);
    return;
  }
  // Money floats over the character in its own colour; -1 sends other items to the information
  // line.
  int32_t color = type == Item::TYPE_GOLD      ? WorldEvent::YELLOW
                  : type == Item::TYPE_DIAMOND ? WorldEvent::GREEN
                  : type == Item::TYPE_DIAMOND_LOCK ? WorldEvent::RED
                                                    : -1;
  if (color >= 0) {
    ms.floatText(signedAmount("+", quantity), color, mine->cx, mine->cy);
  } else {
    // Quantity 5 of an item named X gives the caption, then "5 X"; quantity 0 leaves the number
    // out, and an unknown item leaves the name out.
    std::string line = RECEIVE_CAPTION;
    if (quantity > 0) line.append(" ").append(std::to_string(quantity));
    if (item && item->template_) line += " " + item->template_->name;
    addInfo(c, line);
  }
  ms.playSound(WorldEvent::SOUND_PICK_ITEM);
}

// -21: an item is gone.
void itemRemoved(HandlerContext& c, Message& msg) {
  MapState& ms = mapState(c);
  if (auto item = ms.findItemMap(in(msg).readShort())) ms.vItemMap.removeElement(item);
}

}  // namespace kvo::handlers
