#pragma once
// Shared pieces of the message handlers: the parts of their context, the records that
// several commands carry, and small reading helpers.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/mSystem.h"

#include "protocol/ClientPort.h"
#include "protocol/HandlerContext.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "storage/Rms.h"
#include "wire/Message.h"
#include "wire/messages/CharacterRecord.h"
#include "wire/messages/ItemRecord.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo::handlers {

inline World& world(HandlerContext& c) { return c.world; }
inline MapState& mapState(HandlerContext& c) { return c.map; }
inline std::shared_ptr<Char> me(HandlerContext& c) { return c.world.myCharz(); }
inline ServerUi& ui(HandlerContext& c) { return c.ui; }
inline Service& service(HandlerContext& c) { return c.server; }
inline myReader& in(Message& msg) { return msg.reader(); }

// The width of the message's "long*" fields.
inline messages::LongWidth widthOf(const Message& msg) { return messages::longWidth(msg.longAsInt()); }
// A struct read from the rest of the payload.
template <class T>
T decode(Message& msg) {
  T v;
  v.read(msg.reader());
  return v;
}
template <class T>
T decodeWide(Message& msg) {
  T v;
  v.read(msg.reader(), widthOf(msg));
  return v;
}
// The character record (level ... effects) into `ch`.
void applyCharRecord(HandlerContext& c, const messages::CharacterRecord& record, Char& ch);
// Weapon, body or leg -1 takes the class's default part.
void applyDefaultParts(Char& ch);
// The item of a record; null for an empty slot (template id -1).
std::shared_ptr<Item> itemOf(HandlerContext& c, const messages::ItemRecord& record);
// The items of a list, each knowing its position; empty slots stay null.
std::vector<std::shared_ptr<Item>> itemsOf(HandlerContext& c, const std::vector<messages::ItemRecord>& records);
// `count` item records read from the payload into `list`, as the bag, box and body lists send
// them. A list cut short is logged (once in a while) and leaves `list` as it was: a half list
// would hide items the server still holds.
void readItemsInto(HandlerContext& c, Message& msg, int count, std::vector<std::shared_ptr<Item>>& list);
// The options read from the payload (their count first, an unsigned byte) added to `item`.
void readOptions(HandlerContext& c, Message& msg, Item& item);
// Body items: types 0 and 1 set the body and leg pictures from the template's part.
void applyBodyParts(Char& ch);
// Sum of the quantities of the healing beans in the bag.
int32_t countHpPotion(const Char& ch);
// Learns a skill by id from the class templates, replacing one of the same template.
void useSkill(HandlerContext& c, Char& ch, int16_t skillId);
void sortSkills(Char& ch);
// The information line (every text the game shows to the player there passes here, and on
// to the features).
void addInfo(HandlerContext& c, const std::string& text, int32_t type = 0);
// Raises the connection's stage (never lowers it).
void reachStage(HandlerContext& c, Stage stage);
// Dialogs: recorded for the interface and shown on the canvas.
void showOk(HandlerContext& c, const std::string& text);
void closeDialog(HandlerContext& c);
// "+12", "-5": a sign and an amount, as floating texts show them.
std::string signedAmount(const char* sign, int64_t amount);
// HP a message sets must not be negative: false (logged once per place) for one that is, and
// the message is then ignored.
bool acceptedHp(int64_t hp, const char* place);
// A list message read as far as it goes: one cut short, or counting more than it carries,
// keeps the entries before the cut (the message structs fill their lists entry by entry),
// and the cut is logged under `what` (once in a while, not once per message).
template <class T>
T readAsFar(Message& msg, const char* what) {
  T value;
  try {
    value.read(in(msg));
  } catch (const StreamError& e) {
    mSystem::logLoiNong(what, std::string("cut short, kept what came before: ") + e.what());
  }
  return value;
}

// Turns `ch` to face (x, y).
inline void faceTo(Char& ch, int32_t x) { ch.cdir = x < ch.cx ? -1 : 1; }

}  // namespace kvo::handlers
