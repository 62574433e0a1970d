#pragma once
// The one table from request to handler. Each domain adds its rows from its own file
// (LoginRoutes.cpp, DataRoutes.cpp, MapRoutes.cpp, HomeRoutes.cpp, ChatRoutes.cpp,
// FriendRoutes.cpp, NpcRoutes.cpp, VoiceRoutes.cpp, CombatRoutes.cpp, ItemRoutes.cpp,
// PlayerRoutes.cpp, AntiBotRoutes.cpp, CapsuleRoutes.cpp, ShopRoutes.cpp, ResourceRoutes.cpp,
// WheelRoutes.cpp): a row names the
// command (and sub-command of a container), the stage the player must have reached, the
// handler, and which of the client's limits it counts against (RequestLimits.h). A second row
// for the same request is refused when the table is built, so two domains cannot silently
// take one request.
#include <cstdint>
#include <map>
#include <string>

#include "Player.h"
#include "RequestLimits.h"
#include "wire/myReader.h"

namespace kvo::server {

class World;

using RouteHandler = void (*)(World& world, Player& p, myReader& in);

struct Route {
  static constexpr int NO_SUB = -1;  // a command that is not a container
  int8_t command = 0;
  int sub = NO_SUB;
  Stage stage = Stage::Fresh;  // the least stage the request is valid in
  RouteHandler handler = nullptr;
  RequestKind kind = RequestKind::Request;
};

class RouteTable {
 public:
  // Every domain's rows.
  static RouteTable all();

  // Throws std::logic_error when the request has a row already.
  void add(const Route& route);
  // The row of a request, or null.
  const Route* find(int8_t command, int sub) const;

 private:
  std::map<std::pair<int8_t, int>, Route> rows_;
};

// "command 44", "command -28/10".
std::string describeRequest(int8_t command, int sub);

// The rows of each domain.
void addLoginRoutes(RouteTable& t);
void addDataRoutes(RouteTable& t);
void addMapRoutes(RouteTable& t);
void addHomeRoutes(RouteTable& t);
void addChatRoutes(RouteTable& t);
void addFriendRoutes(RouteTable& t);
void addNpcRoutes(RouteTable& t);
void addVoiceRoutes(RouteTable& t);
void addCombatRoutes(RouteTable& t);
void addItemRoutes(RouteTable& t);
void addPlayerRoutes(RouteTable& t);
void addAntiBotRoutes(RouteTable& t);
void addCapsuleRoutes(RouteTable& t);
void addShopRoutes(RouteTable& t);
void addPotentialRoutes(RouteTable& t);
void addSheetRoutes(RouteTable& t);
void addIntrinsicRoutes(RouteTable& t);
void addCompanionRoutes(RouteTable& t);
void addCrystalRoutes(RouteTable& t);
void addResourceRoutes(RouteTable& t);
void addWheelRoutes(RouteTable& t);

// Sends the resource version (-74/0) once per connection: the client then downloads what
// it lacks.
void offerResources(World& w, Player& p);

}  // namespace kvo::server
