/*
 * Writes the hunting switches, the monster type list, the pick-up modes and the go-back point as
 * one object under "hunting", replacing any value already held there and leaving other keys alone.
 */
#include "automation/PickMob.h"

#include <nlohmann/json.hpp>

namespace kvo {

void PickMob::dumpState(nlohmann::json& out) const {
  out["hunting"] = {{"tanSat", tanSat},
                    {"tsPlayer", tsPlayer},
                    {"TypeMobsTanSat", TypeMobsTanSat},
                    {"neSieuQuai", neSieuQuai},
                    {"IsAutoPickItems", IsAutoPickItems},
                    {"IsPickItemsAll", IsPickItemsAll},
                    {"IsPickItemsDis", IsPickItemsDis},
                    {"isGoBack", isGoBack},
                    {"goBack", {{"map", mapGoback}, {"zone", zoneGoback}, {"x", xGoback}, {"y", yGoback}}}};
}

}  // namespace kvo
