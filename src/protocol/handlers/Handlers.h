#pragma once
// Registration of the dispatch rows, one function per group of commands.
#include "protocol/DispatchTable.h"

namespace kvo {

void registerCharHandlers(DispatchTables& t);       // characters on the map
void registerMobHandlers(DispatchTables& t);        // monsters
void registerItemMapHandlers(DispatchTables& t);    // items on the ground
void registerAttackHandlers(DispatchTables& t);     // skills and hits
void registerMyCharHandlers(DispatchTables& t);     // own stats, money, inventory, pets
void registerInventoryHandlers(DispatchTables& t);  // bag, body, box, shop, pets
void registerMenuHandlers(DispatchTables& t);       // menus, dialogs, information, tasks
void registerLoginHandlers(DispatchTables& t);      // login, accounts, versions, alerts
void registerServerDefinedHandlers(DispatchTables& t);  // clan, friends, shops of others...
void registerMiscHandlers(DispatchTables& t);       // map extras, panel lists, small subs
void registerController2Handlers(DispatchTables& t);    // Controller2's own commands
void registerVoiceHandlers(DispatchTables& t);      // 115 (variant 1)

}  // namespace kvo
