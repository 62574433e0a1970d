/*
 * Builds the objects of one variant, wires them together and hands them out. World, protocol, game
 * and automation parts are created by the constructor's initialisers, mostly from references to
 * one another; its body then registers features, fills the panel and replaces the two offline
 * sessions with those from makeSessions. The server, login and character screens wait until they
 * are first asked for. Parts find each other through this object, so it has to outlive them all.
 */
#include "shell/Main.h"

#include "automation/Ctv2Loader.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/GameMidlet.h"
#include "protocol/ISessionControl.h"
#include "shell/Management.h"
#include "shell/MotherCanvas.h"
#include "shell/NutCuuHo.h"
#include "shell/ChooseCharScr.h"
#include "shell/CreateCharScr.h"
#include "shell/LoginScr.h"
#include "shell/ServerListScreen.h"
#include "shell/ServerScr.h"
#include "shell/SessionWiring.h"
#include "shell/HubClient.h"
#include "automation/SettingsTab.h"
#include "shell/VariantClient.h"
#include "storage/Rms.h"
#include "text/mResources.h"

#include "automation/AutoXmap.h"
#include "automation/HuntPlay.h"
#include "game/Actions.h"
#include "game/AutoPlay.h"
#include "game/FeatureRegistry.h"
#include "game/Fighting.h"
#include "game/MovementKeys.h"
#include "world/Pace.h"
#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "protocol/Controller.h"
#include "protocol/GameData.h"
#include "protocol/Service.h"
#include "shell/SessionWiring.h"
#include "shell/game/GameScr.h"
#include "world/World.h"
#include "world/MapState.h"
#include "world/BgItem.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "platform/Engine.h"
#include "shell/game/TransportScr.h"
#include "shell/SoundMn.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"

namespace kvo {
namespace {

// Used when the variant is given no Management: it then owns one marked with its own tab.
std::unique_ptr<Management> makeOwnManagement(Engine& engine, TabType tab) {
  auto management = std::make_unique<Management>(engine);
  management->tab = tab;
  return management;
}

}  // namespace

// Many initialisers dereference other members, as Service does with *world_ and Fighting with
// *actions_. C++ initialises members in the order the class declares them, not in the order of
// this list, so a member must be declared after those it dereferences. Parts that may not exist
// yet are passed as lambdas instead and looked up when called: resources_ reaches the canvas that
// way, and autoXmap_ reaches ModFunc. A Management passed in is only pointed to, so the caller
// keeps it alive.
Main::Main(const VariantInfo& info, Engine& engine, Management* management)
    : info_(info),
      engine_(engine),
      ownManagement_(management == nullptr ? makeOwnManagement(engine, info.tab) : nullptr),
      management_(management == nullptr ? ownManagement_.get() : management),
      resources_(std::make_unique<mResources>(mResources::Host{
          [this] { return this->management().LinkWeb; }, [this] { return gameCanvas().clientType; },
          [this] { gameCanvas().isLoadRes = true; }})),
      gameCanvas_(std::make_unique<GameCanvas>(*this)),
      nutCuuHo_(std::make_unique<NutCuuHo>(*this)),
      session_(std::make_unique<OfflineSession>()),
      session2_(std::make_unique<OfflineSession>()),
      world_(std::make_unique<World>()),
      tileMap_(std::make_unique<TileMap>(engine.resourcesDir())),
      mapState_(std::make_unique<MapState>(*world_, *tileMap_)),
      popUps_(std::make_unique<PopUpList>()),
      bgItemImages_(std::make_unique<BgItemImages>()),
      service_(std::make_unique<Service>(*world_)),
      client_(std::make_unique<VariantClient>(*this)),
      controller_(std::make_unique<Controller>(
          Model{*world_, *mapState_, *tileMap_, *popUps_, *bgItemImages_, [this]() -> Rms& { return rms(); }},
          Outbox{*service_, *client_})),
      gameScr_(std::make_unique<GameScr>(*this)),
      features_(std::make_unique<FeatureRegistry>()),
      pace_(std::make_unique<Pace>()),
      actions_(std::make_unique<Actions>(*world_, *mapState_, *tileMap_, *popUps_, *service_,
                                         controller_->isStopReadMessage, *gameScr_)),
      fighting_(std::make_unique<Fighting>(*world_, *mapState_, *tileMap_, *popUps_, *service_, *actions_, *gameScr_,
                                           *resources_)),
      movementKeys_(std::make_unique<MovementKeys>(*world_, *mapState_, *pace_, gameCanvas_->input, *fighting_,
                                                   *actions_, *gameScr_)),
      panel_(std::make_unique<Panel>(*this)),
      sound_(std::make_unique<SoundMn>(*this)),
      autoPlay_(std::make_unique<AutoPlay>(*world_, *mapState_, *service_, *actions_, *fighting_)),
      autoXmap_(std::make_unique<AutoXmap>(TravelParts{*world_, *mapState_, *tileMap_, *popUps_, *service_, *actions_,
                                                       controller_->ui(), *gameScr_, controller_->isStopReadMessage,
                                                       [this]() -> ModFunc& { return modFunc(); }})),
      pickMob_(std::make_unique<PickMob>(*autoXmap_)),
      hubClient_(std::make_unique<HubClient>(*this)),
      modFunc_(std::make_unique<ModFunc>(HubParts{engine, [this]() -> Rms& { return rms(); }, *world_, *mapState_,
                                                  *tileMap_, *service_, *actions_, *fighting_, *pace_, controller_->ui(),
                                                  *pickMob_, *autoXmap_, *hubClient_, info.tab == TabType::Tab2})),
      transportScr_(std::make_unique<TransportScr>(*this)),
      ctv2Loader_(std::make_unique<Ctv2Loader>(*service_, [this] { return int64_t{gameCanvas().gameTick}; })),
      huntPlay_(std::make_unique<HuntPlay>(*world_, *mapState_, *tileMap_, *actions_, *fighting_, *modFunc_, *hubClient_)) {
  // These parts form a circle: ModFunc is built with PickMob, and HuntPlay with ModFunc. PickMob
  // therefore gets its HuntPlay only now, when all three exist.
  pickMob_->attach(*huntPlay_);
  // The registry is handed references here; these five features stay owned by their members,
  // unlike those that come in through addFeature.
  features_->add(*modFunc_);
  features_->add(*pickMob_);
  features_->add(*autoXmap_);
  features_->add(*panel_);
  features_->add(*sound_);
  panel_->addTab(makeBagTab(*this, *panel_));
  panel_->addTab(makeCharacterTab(*this));
  panel_->addTab(makeSkillTab(*this));
  panel_->addTab(makeQuestTab(*this));
  panel_->addTab(makeZoneTab(*this));
  panel_->addTab(makeFriendTab(*this, *panel_));
  panel_->addTab(makeChatTab(*this, *panel_));
  panel_->addTab(makeSoundTab(*this));
  panel_->addTab(makeShopTab(*this, *panel_));
  panel_->addTab(makeIntrinsicTab(*this, *panel_));
  panel_->addTab(makeCompanionTab(*this));
  addAutoItemCommands(*panel_, *modFunc_);
  panel_->addTab(std::make_unique<SettingsTab>(*modFunc_));
  // The canvas is built long before the panel, so it gets its pointer here. Ownership stays with
  // panel_.
  gameCanvas_->panel = panel_.get();
  // Left to the end because incoming messages reach the Controller, and through it the world,
  // service and client, which must be complete by then. Until this point the OfflineSession
  // objects keep both session pointers from being null.
  VariantSessions sessions = makeSessions(*this);
  setSessions(std::move(sessions.main), std::move(sessions.second));
}

// The sessions' threads call into the Controller: they end before anything else goes.
Main::~Main() {
  // Done by hand, since the members' own destruction follows the reverse of their declaration
  // order and would not put the sessions first for their threads' sake.
  session_.reset();
  session2_.reset();
}

void Main::addFeature(std::unique_ptr<Feature> feature) {
  // The feature must not be null, as it is dereferenced at once. It is kept only if the registry
  // accepts it; a refused one is destroyed when the parameter goes. Moving the pointer afterwards
  // does not move the object, so the registered reference stays valid.
  if (features_->add(*feature)) ownFeatures_.push_back(std::move(feature));
}

ServerListScreen& Main::serverListScreen() {
  // Made on the first call and kept, so later calls return the same screen with its state. The
  // accessors down to createCharScr work the same way.
  if (!serverListScreen_) serverListScreen_ = std::make_unique<ServerListScreen>(*this);
  return *serverListScreen_;
}

ServerScr& Main::serverScr() {
  if (!serverScr_) serverScr_ = std::make_unique<ServerScr>(*this);
  return *serverScr_;
}

LoginScr& Main::loginScr() {
  // The first call does more than allocate: the constructor enters the screen in the canvas and
  // fills its fields from the stored account.
  if (!loginScr_) loginScr_ = std::make_unique<LoginScr>(*this);
  return *loginScr_;
}

ChooseCharScr& Main::chooseCharScr() {
  if (!chooseCharScr_) chooseCharScr_ = std::make_unique<ChooseCharScr>(*this);
  return *chooseCharScr_;
}

CreateCharScr& Main::createCharScr() {
  if (!createCharScr_) createCharScr_ = std::make_unique<CreateCharScr>(*this);
  return *createCharScr_;
}

// The map loader and the game data are reached through the controller, so these references should
// not be kept beyond its life.
MapLoader& Main::mapLoader() { return controller_->mapLoader(); }
GameData& Main::gameData() { return controller_->gameData(); }

// A dynamic_cast to a reference throws std::bad_cast when the session in place is of another type,
// so call this only where a Session_ME is installed. The same holds for sessionME2 and its own
// type.
Session_ME& Main::sessionME() { return dynamic_cast<Session_ME&>(*session_); }
Session_ME2& Main::sessionME2() { return dynamic_cast<Session_ME2&>(*session2_); }

}  // namespace kvo
