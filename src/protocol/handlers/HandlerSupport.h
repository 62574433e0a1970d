#pragma once
// Shared pieces of the message handlers: the parts of their context, the records that
// several commands carry, and small reading helpers.
#include <cstdint>
#include <memory>
#include <string>

#include "protocol/ClientPort.h"
#include "protocol/HandlerContext.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "storage/Rms.h"
#include "wire/Message.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo::handlers {

inline World& world(HandlerContext& c) { return c.world; }
inline MapState& mapState(HandlerContext& c) { return c.map; }
inline std::shared_ptr<Char> me(HandlerContext& c) { return c.world.myCharz(); }
inline ServerUi& ui(HandlerContext& c) { return c.ui; }
inline Service& service(HandlerContext& c) { return c.server; }
inline myReader& in(Message& msg) { return msg.reader(); }

// The character record (level ... effects) into `ch`; true once read.
bool readCharInfo(HandlerContext& c, Message& msg, Char& ch);
// Weapon, body or leg -1 takes the class's default part.
void applyDefaultParts(Char& ch);
// An item record; null for an empty slot (template id -1). `signedOptionCount` reads the
// option count as a signed byte (bag and box of the complete own character).
std::shared_ptr<Item> readItem(HandlerContext& c, Message& msg, bool signedOptionCount = false);
// `count` item records, as the bag, box and body lists send them.
std::vector<std::shared_ptr<Item>> readItems(HandlerContext& c, Message& msg, int count,
                                             bool signedOptionCount = false);
// The options of an item: option template id (ubyte) and param (ushort), `count` times.
void readOptions(HandlerContext& c, Message& msg, Item& item, int count);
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
// Turns `ch` to face (x, y).
inline void faceTo(Char& ch, int32_t x) { ch.cdir = x < ch.cx ? -1 : 1; }

}  // namespace kvo::handlers
