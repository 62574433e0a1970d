#pragma once
// Route travel's game: what travel reads and does, over one variant's model, requests,
// actions and the hub's moves.
#include <atomic>
#include <functional>
#include <memory>

#include "automation/XmapSwitches.h"
#include "automation/XmapTravel.h"

namespace kvo {

class World;
class MapState;
class TileMap;
class PopUpList;
class Service;
class Actions;
class GameUi;
class ModFunc;
class Char;
struct ServerUi;

// The parts of the variant travel works with. The hub is made after travel, so travel
// reaches it when it first moves.
struct TravelParts {
  World& world;
  MapState& map;
  TileMap& tileMap;
  PopUpList& popUps;
  Service& service;
  Actions& actions;
  ServerUi& ui;
  GameUi& gameUi;
  const std::atomic<bool>& stopReading;  // the connection is told to stop reading messages
  std::function<ModFunc&()> hub;
};

class XmapVariantGame final : public XmapTravel {
 public:
  XmapVariantGame(TravelParts parts, XmapSwitches& switches) : p_(std::move(parts)), sw_(switches) {}

  int gender() const override;
  int mainTaskId() const override;
  bool isMyCharDie() const override;
  bool hasBagItem(int itemTemplateId) const override;
  bool isUseCapsule(Capsule capsule) const override;
  void useCapsule(Capsule capsule) override;
  bool isShowPanelMapTrans() const override { return sw_.IsShowPanelMapTrans; }
  std::vector<std::string> capsuleMapNames() const override;
  int idMapCapsuleReturn() const override { return sw_.IdMapCapsuleReturn; }
  int currentMapId() const override;
  std::string currentMapName() const override;
  size_t gameMapNameCount() const override;
  int64_t currentTimeMillis() const override;
  void addInfo(const std::string& text) override;

  int mapWidth() const override;
  std::vector<TravelExit> exits() const override;
  bool isGround(int x, int y) const override;
  bool hasMyChar() const override;
  bool canNextMap() const override;
  bool inEnterOnlinePoint() const override;
  bool inEnterOfflinePoint() const override;
  bool npcInMap(int npcTemplateId) const override;
  std::optional<TravelPoint> focusNpcOfTemplates(int lo, int hi) override;
  std::vector<std::string> menuCaptions(int npcId) const override;

  void moveTo(int x, int y) override;
  void gotoNpc(int npcTemplateId) override;
  void performExitCommand(size_t exit) override;
  void requestChangeMap(bool offline) override;
  void openMenu(int npcId) override;
  void confirmMenu(int npcId, int select) override;
  void requestMapSelect(int index) override;
  void returnTownFromDead() override;
  void showDialog(const std::string& text) override;
  void hideInfoDlg() override;
  void hidePanel() override;
  void closeMenu() override;

 private:
  std::shared_ptr<Char> me() const;

  TravelParts p_;
  XmapSwitches& sw_;
};

}  // namespace kvo
