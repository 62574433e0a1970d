/*
 * Gathers every domain's rows into one map keyed by command and sub-command, in which requests are
 * then looked up.
 */
#include "Routes.h"

#include <stdexcept>

namespace kvo::server {

RouteTable RouteTable::all() {
  RouteTable t;
  addLoginRoutes(t);
  addDataRoutes(t);
  addMapRoutes(t);
  addHomeRoutes(t);
  addChatRoutes(t);
  addFriendRoutes(t);
  addNpcRoutes(t);
  addVoiceRoutes(t);
  addCombatRoutes(t);
  addItemRoutes(t);
  addPlayerRoutes(t);
  addAntiBotRoutes(t);
  addCapsuleRoutes(t);
  addShopRoutes(t);
  addPotentialRoutes(t);
  addSheetRoutes(t);
  addIntrinsicRoutes(t);
  addCompanionRoutes(t);
  addCrystalRoutes(t);
  addResourceRoutes(t);
  addWheelRoutes(t);
  return t;
}

void RouteTable::add(const Route& route) {
  // emplace keeps the existing row and reports false, so a duplicate stops all() with an exception
  // instead of replacing a handler.
  if (!rows_.emplace(std::pair{route.command, route.sub}, route).second)
    throw std::logic_error("two routes for " + describeRequest(route.command, route.sub));
}

const Route* RouteTable::find(int8_t command, int sub) const {
  // NO_SUB is part of the key, so a plain command is found only with it.
  const auto found = rows_.find({command, sub});
  return found == rows_.end() ? nullptr : &found->second;
}

std::string describeRequest(int8_t command, int sub) {
  return "command " + std::to_string(command) + (sub == Route::NO_SUB ? std::string() : "/" + std::to_string(sub));
}

}  // namespace kvo::server
