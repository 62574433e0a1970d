#pragma once
// Map changes of one variant: the map entry (-24), the server's grid answer (-28/10), the
// tile sets (-82), the map information that follows both, and the arrival on the new map.
// A failing map information never leaves the player on a black screen: the current map is
// reloaded locally and the server is told the map is loaded.
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/HandlerContext.h"

namespace kvo {

class Message;
class Waypoint;
class GameData;

namespace messages {
struct MapInfo;
struct MobEntry;
struct NpcEntry;
struct GroundItemEntry;
struct BgItemEntry;
}  // namespace messages

// A map effect started by an "eff" key (EffecMn.vEff).
struct MapEffect {
  int32_t id = 0;
  int32_t layer = 0;
  int32_t x = 0, y = 0;
  int32_t loop = -1;
  int32_t loopCount = 1;
  int32_t typeEff = 0;
  int32_t indexFrom = 0, indexTo = 0;
};

// The background and map effects of the current map.
struct MapEffects {
  std::vector<MapEffect> vEff;       // EffecMn.vEff
  std::vector<int32_t> vBgEffect;    // BackgroudEffect.vBgEffect, by effect id
  std::vector<int32_t> newEff;       // Effect.newEff
  bool isFog = false;
  int32_t nCloud = 0;
  void clear();
};

class MapLoader {
 public:
  // dispatchHeld: the dispatch is held (no position report leaves).
  MapLoader(Model model, Outbox out, GameData& gameData, const std::atomic<bool>& dispatchHeld);

  static constexpr int64_t LOADING_BREAK_MS = 30000;
  static constexpr int32_t ZONE_NOTICE_STEPS = 30;

  // -24: header, packaged grid, map information, double-map flag.
  void onMapEntry(Message& msg);
  // -28/10 after the sub-command byte: grid from the message, map information, flag.
  void onMapTemplate(Message& msg);
  // -82: the tile sets' flags and graphic lists.
  void onTileSets(Message& msg);

  // Reads the map information; on any failure reloads the map locally (FixBlackScreen).
  void loadInfoMap(Message& msg);
  void loadCurrMap(int8_t teleport3);
  // Ends a failed map change on the current map instead of a black screen.
  void fixBlackScreen();
  void keyValueAction(const std::string& key, const std::string& value);

  MapEffects effects;
  // Graphics level of the settings panel (Panel.graphics): above 0 hides map effects,
  // above 1 the background effects too.
  int32_t graphics = 0;

 private:
  void beginLoading();
  void applyInfo(const messages::MapInfo& info);
  void placeOwnCharacter(int16_t x, int16_t y);
  void addMobs(const std::vector<messages::MobEntry>& mobs);
  void addNpcs(const std::vector<messages::NpcEntry>& npcs);
  void addItems(const std::vector<messages::GroundItemEntry>& items);
  void placeBgItems(const std::vector<messages::BgItemEntry>& items, bool show);
  void placeBgItem(int templateId, int x, int y, int position);
  void loadBgItemImage(int16_t idImage);
  void addMapEffect(const std::string& value);
  void arrive(int8_t teleport3);
  void readDoubleFlag(Message& msg);

  Model model_;
  Outbox out_;
  GameData& gameData_;
  const std::atomic<bool>& dispatchHeld_;
  std::minstd_rand random_{std::random_device{}()};
};

}  // namespace kvo
