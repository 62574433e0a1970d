#pragma once
// Root of one variant's object graph. All "class-level" state of the client lives once per
// variant and is owned here; classes reach their siblings through the Main they belong to.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/mGraphics.h"
#include "shell/VariantInfo.h"
#include "text/Key.h"

namespace kvo {

class Engine;
class Management;
class Rms;
class GameCanvas;
class GameMidlet;
class MotherCanvas;
class NutCuuHo;
class ISessionControl;
class mResources;
class mScreen;
struct Fonts;
struct ZoomPlatform;
class Controller;
class GameScr;
class MapState;
class Pace;
class Actions;
class Fighting;
class AutoPlay;
class MovementKeys;
class ModFunc;
class World;
class PickMob;
class HuntPlay;
class AutoXmap;
class FeatureRegistry;
class Feature;
class TileMap;
class PopUpList;
class BgItemImages;
class MapLoader;
class GameData;
class TransportScr;
class VariantClient;
class HubClient;
class Ctv2Loader;
class Service;
class Session_ME;
class Session_ME2;
class ServerListScreen;
class ServerScr;
class LoginScr;
class ChooseCharScr;
class CreateCharScr;
class Panel;
class SoundMn;

// The variant's engine-facing behaviour: the only place where the engine calls into it.
class Main : public Behaviour {
 public:
  // Without a launcher (tests of one variant) the variant keeps its own and stays in front.
  Main(const VariantInfo& info, Engine& engine, Management* management = nullptr);
  ~Main() override;
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  const VariantInfo& info() const { return info_; }
  Engine& engine() { return engine_; }

  // --- engine hooks ---
  void start() override;
  void fixedUpdate() override;
  void onGUI(const GuiEvent& event) override;
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;

  // --- operations ---
  void exit();
  void closeKeyBoard();
  void doClearRMS();
  std::string GetMacAddress() const;
  void OnHideApp(bool isGameShown);
  // First-time set-up, from the first fixed step after the warm-up.
  void setsizeChange();
  // A resized window: the canvas follows the zoom rule for the new size.
  void followScreenSize();
  void checkInput(const GuiEvent& event);
  bool isFront() const;
  bool isKeyboardVisible() const;
  ZoomPlatform zoomPlatform() const;
  // Wipes the whole record store (both variants) and the stored preferences.
  void clearAllRecords();

  // --- the shell's objects ---
  Management& management() { return *management_; }
  // The variant's record store, opened on first use over the engine's data dir.
  Rms& rms();
  mGraphics& g() { return g_; }
  const Fonts& fonts();
  mResources& resources() { return *resources_; }
  Key& key() { return key_; }
  GameCanvas& gameCanvas() { return *gameCanvas_; }
  GameMidlet* midlet() { return midlet_.get(); }
  MotherCanvas* motherCanvas() { return motherCanvas_.get(); }
  void setMotherCanvas(std::unique_ptr<MotherCanvas> canvas);
  NutCuuHo& nutCuuHo() { return *nutCuuHo_; }
  mScreen& splashScreen();
  mScreen* splashScreenIfAny();
  // The game sessions as the shell drives them; offline stand-ins until installed.
  ISessionControl& session() { return *session_; }
  ISessionControl& session2() { return *session2_; }
  void setSessions(std::unique_ptr<ISessionControl> main, std::unique_ptr<ISessionControl> second);

  // The touch layout on a desktop (--touch): stored for later starts, read at start-up.
  static constexpr const char* TOUCH_PREFERENCE = "kvo_touch";
  static void storeTouchLayout(Engine& engine, bool on);

  // --- the variant's class-level fields ---
  std::string res = "res";
  std::string mainThreadName;
  bool started = false;
  bool isIpod = false, isIphone4 = false;
  bool isPC = false;
  bool isWindowsPhone = false;
  bool isIPhone = false;
  bool IphoneVersionApp = false;
  std::string IMEI;
  int32_t versionIp = 0;
  int32_t numberQuit = 1;
  int32_t typeClient = 4;
  static constexpr int8_t PC_VERSION = 4, IP_JB = 3, IP_APPSTORE = 5, WINDOWSPHONE = 6;
  int32_t waitTick = 0;
  int32_t f = 0;
  bool isResume = false;
  bool isMiniApp = true;
  bool isQuitApp = false;
  int32_t a = 1;
  bool isCompactDevice = true;

  // --- instance fields ---
  static constexpr int32_t WARM_UP_STEPS = 10;  // steps before this count only warm up
  int32_t level = 0;
  int32_t updateCount = 0;
  int32_t paintCount = 0;
  int32_t count = 0;
  int32_t fps = 0, max = 0;
  int32_t up = 0, upmax = 0;
  int64_t timefps = 0, timeup = 0;
  bool isRun = false;
  struct Vector2 {
    float x = 0, y = 0;
  } lastMousePos;

  // Per-variant objects: one accessor and one member per class, added by the class's owner.
  Controller& controller() { return *controller_; }
  GameScr& gameScr() { return *gameScr_; }
  // GameScr's lists: the objects of the current map and the game screen's model state.
  MapState& mapState() { return *mapState_; }
  Pace& pace() { return *pace_; }
  // What the own character can be made to do (walk, exits, items, skills, travel).
  Actions& actions() { return *actions_; }
  Fighting& fighting() { return *fighting_; }
  AutoPlay& autoPlay() { return *autoPlay_; }
  MovementKeys& movementKeys() { return *movementKeys_; }
  World& world() { return *world_; }
  // The variant's features, in their order: the automation hub, mob picking, route travel,
  // then whatever the process adds (voice chat on variant 1, the state dump's play fields).
  FeatureRegistry& features() { return *features_; }
  // Adds a feature the variant keeps until it goes.
  void addFeature(std::unique_ptr<Feature> feature);
  // The automation hub, and what it asks of the interface.
  ModFunc& modFunc() { return *modFunc_; }
  HubClient& hubClient() { return *hubClient_; }
  // Bodies drawn from the sprite sheets the server sends.
  Ctv2Loader& ctv2Loader() { return *ctv2Loader_; }
  PickMob& pickMob() { return *pickMob_; }
  AutoXmap& autoXmap() { return *autoXmap_; }
  TileMap& tileMap() { return *tileMap_; }
  PopUpList& popUps() { return *popUps_; }
  BgItemImages& bgItemImages() { return *bgItemImages_; }
  // The map loading and the game data, kept by the controller.
  MapLoader& mapLoader();
  GameData& gameData();
  // What the variant's message handlers ask of its interface.
  VariantClient& client() { return *client_; }
  TransportScr& transportScr() { return *transportScr_; }
  // The side panel of the game screen (bag, character, skills, quest, zones, friends, chat).
  Panel& panel() { return *panel_; }
  SoundMn& sound() { return *sound_; }
  Service& service() { return *service_; }
  // The game sessions themselves, the objects behind session() and session2()
  // (std::bad_cast once a test installed stand-ins).
  Session_ME& sessionME();
  Session_ME2& sessionME2();
  // The connection, login and character screens, each created on first use (the server
  // screen and the login screen register themselves with the canvas then).
  ServerListScreen& serverListScreen();
  ServerScr& serverScr();
  LoginScr& loginScr();
  ChooseCharScr& chooseCharScr();
  CreateCharScr& createCharScr();

 private:
  VariantInfo info_;
  Engine& engine_;
  std::unique_ptr<Management> ownManagement_;
  Management* management_;
  mGraphics g_;
  std::unique_ptr<Fonts> fonts_;
  Key key_;
  std::unique_ptr<mResources> resources_;
  std::unique_ptr<GameCanvas> gameCanvas_;
  std::unique_ptr<GameMidlet> midlet_;
  std::unique_ptr<MotherCanvas> motherCanvas_;
  std::unique_ptr<NutCuuHo> nutCuuHo_;
  std::unique_ptr<ISessionControl> session_, session2_;
  std::unique_ptr<Rms> rms_;
  std::unique_ptr<World> world_;
  std::unique_ptr<TileMap> tileMap_;
  std::unique_ptr<MapState> mapState_;
  std::unique_ptr<PopUpList> popUps_;
  std::unique_ptr<BgItemImages> bgItemImages_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<VariantClient> client_;
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<GameScr> gameScr_;
  std::unique_ptr<FeatureRegistry> features_;
  std::unique_ptr<Pace> pace_;
  std::unique_ptr<Actions> actions_;
  std::unique_ptr<Fighting> fighting_;
  std::unique_ptr<MovementKeys> movementKeys_;
  std::unique_ptr<Panel> panel_;
  std::unique_ptr<SoundMn> sound_;
  std::unique_ptr<AutoPlay> autoPlay_;
  std::unique_ptr<AutoXmap> autoXmap_;
  std::unique_ptr<PickMob> pickMob_;
  std::unique_ptr<HubClient> hubClient_;
  std::unique_ptr<ModFunc> modFunc_;
  std::vector<std::unique_ptr<Feature>> ownFeatures_;
  std::unique_ptr<TransportScr> transportScr_;
  std::unique_ptr<Ctv2Loader> ctv2Loader_;
  std::unique_ptr<HuntPlay> huntPlay_;  // the game as mob picking plays it
  std::unique_ptr<ServerListScreen> serverListScreen_;
  std::unique_ptr<ServerScr> serverScr_;
  std::unique_ptr<LoginScr> loginScr_;
  std::unique_ptr<ChooseCharScr> chooseCharScr_;
  std::unique_ptr<CreateCharScr> createCharScr_;
};

}  // namespace kvo
