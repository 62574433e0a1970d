#pragma once
// What a message handler works on: the variant's model and the outbox. A handler reads its
// payload, changes the model and owes everything else through the outbox: requests to the
// server (typed, sent at once) and what the client above must do (ClientPort). It reaches no
// screen, no engine and no feature.
#include <atomic>
#include <cstdint>
#include <functional>

namespace kvo {

class World;
class MapState;
class TileMap;
class PopUpList;
class BgItemImages;
class Rms;
class Service;
class ClientPort;
class GameData;
class MapLoader;
struct ServerUi;

// The model the protocol fills.
struct Model {
  World& world;
  MapState& map;
  TileMap& tileMap;
  PopUpList& popUps;
  BgItemImages& bgItemImages;
  // The variant's records, opened on first use.
  std::function<Rms&()> rms;
};

// What a handler owes beyond the model.
struct Outbox {
  Service& server;
  ClientPort& client;
};

// How far the connection has come; a dispatch row names the least stage it is valid in.
enum class Stage : uint8_t {
  Connected,  // the key is exchanged: login answers, alerts, downloads, dialogs
  LoggedIn,   // the account is in: game data, the character list, the own character
  InGame,     // a character plays on a map
};

struct HandlerContext : Model, Outbox {
  // What the server asked the interface to show (protocol/handlers/ServerUi.h).
  ServerUi& ui;
  // The protocol's own state the handlers share.
  GameData& gameData;
  MapLoader& mapLoader;
  std::atomic<bool>& isStopReadMessage;
  std::atomic<bool>& isLoadingData;
  Stage& stage;
  // The ping answer reached the main session (none without one).
  std::function<void()> pong;
};

}  // namespace kvo
