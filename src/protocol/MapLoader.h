#pragma once
// Map changes of one variant: the map entry (-24), the server's grid answer (-28/10), the
// tile sets (-82), the map information that follows both, and the arrival on the new map.
// A failing map information never leaves the player on a black screen: the current map is
// reloaded locally and the server is told the map is loaded.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kvo {

class Main;
class Message;
class Waypoint;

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
  explicit MapLoader(Main& main) : main_(main) {}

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
  void readInfo(Message& msg);
  void readOwnPosition(Message& msg);
  void readExits(Message& msg);
  void readMobs(Message& msg);
  void readNpcs(Message& msg);
  void readItems(Message& msg);
  void readBgItems(Message& msg, bool show);
  void readEffects(Message& msg, bool show);
  void placeBgItem(int templateId, int x, int y, int position);
  void loadBgItemImage(int16_t idImage);
  void addMapEffect(const std::string& value);
  void arrive(int8_t teleport3);
  void readDoubleFlag(Message& msg);

  Main& main_;
  std::minstd_rand random_{std::random_device{}()};
};

}  // namespace kvo
