#pragma once
// What the message handlers ask of the client above the protocol: the dialogs on the canvas,
// the screens, the steps of the login the server's answers call for, the map view while a
// map loads, and the notices the features take up. Each is typed: nothing a handler owes is
// left queued by name. The shell implements it for its variant; handler tests record it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Image.h"
#include "wire/Bytes.h"

namespace kvo {

class ClientPort {
 public:
  // Screens the server can ask for.
  // Intrinsics and SecondPet: the side panel's tabs of the intrinsic list and the second
  // companion.
  enum class Screen { Login, Register, ChooseChar, CreateChar, ZoneList, FriendList, Shop, TopUp, LuckyRound, Intrinsics, SecondPet };

  virtual ~ClientPort() = default;

  // ---- dialogs and screens (what ServerUi records is set before) ----
  virtual void showOk(const std::string& text) = 0;
  virtual void closeDialog() = 0;
  virtual void showScreen(Screen screen) = 0;
  // -105: the travel screen for maxTime seconds (type: ship or submarine).
  virtual void showTransport(int16_t maxTime, int8_t type) = 0;
  // After an alert (-26): the login wait ends, and the login screen gives way to the server
  // screen.
  virtual void endLoginWait() = 0;
  // A refused login (1): its wait ends and the login screen stays as typed.
  virtual void loginRefused() = 0;
  // A resource download ended or was not needed: back to the server screen unless the login
  // screen is up.
  virtual void showServerScreen() = 0;

  // ---- the login, as the server's answers call for it ----
  virtual void savePass() = 0;
  virtual void doLogin() = 0;
  virtual void forgetTemporaryAccount() = 0;
  virtual void closeSession() = 0;
  virtual void connectIfNeeded() = 0;
  virtual void saveTemporaryAccount(const std::string& name) = 0;
  virtual void sendClientType() = 0;
  // The login of a temporary account the server made (type 1).
  virtual void loginTemporaryAccount(const std::string& name) = 0;
  virtual void getServerList(const std::string& link) = 0;

  // ---- a map loading: the canvas, the view and the game screen ----
  // The wait curtain is up for at most LOADING_BREAK_MS; the dialog goes.
  virtual void beginMapLoading() = 0;
  // The view starts at (cx, cy), or on the own character when both are -1; the map's tile
  // pictures load.
  virtual void placeCamera(int32_t cx, int32_t cy) = 0;
  // The view jumps to its target (a map entered on foot).
  virtual void snapCamera() = 0;
  // Taps, held keys and pressed keys of the old map are forgotten.
  virtual void clearPointer() = 0;
  virtual void clearKeys() = 0;
  // The game screen becomes current (telling the server the map is loaded).
  virtual void showGameScreen() = 0;
  // A map loads: the side panel closes and every sound stops.
  virtual void stopPanelsAndSound() = 0;
  // The map's name and zone in the top notice; the curtain goes.
  virtual void showMapNotice(const std::string& mapName, int32_t zoneId) = 0;
  virtual void endMapLoading() = 0;
  // The map's tile set is unusable: the client cannot go on.
  virtual void exitClient() = 0;

  // The server of the main session as "host:port" ("?" without one): downloads are kept
  // per server.
  virtual std::string serverAddress() const = 0;

  // ---- what the drawing settings say ----
  virtual int zoomLevel() const = 0;
  virtual bool lowGraphic() const = 0;
  // A packaged picture at the current zoom; none when it is missing.
  virtual std::optional<Image> loadImage(std::string_view path) = 0;

  // ---- notices the features take up ----
  virtual void mapEntered() = 0;
  // A line for the information line: true when a feature took it (it then shows what it
  // wants instead, or nothing).
  virtual bool infoLine(const std::string& text) = 0;
  virtual void serverAlert(const std::string& text) = 0;
  virtual void systemNotice(const std::string& text) = 0;
  virtual void npcDialog(int16_t npcId, const std::string& text) = 0;
  // True when a feature answers the long NPC message itself (it is then not shown).
  virtual bool takeNpcLongMessage() = 0;
  virtual void mapTransportList() = 0;
  virtual void intrinsicResult(const std::string& info) = 0;
  virtual void modNotice(const std::string& text) = 0;
  // An image-by-name reply was stored under its name (the sprite sheets of bodies).
  virtual void imageByNameArrived(const std::string& name, const Image& image) = 0;
  virtual void hit(int32_t charId, int64_t damage, bool critical) = 0;
  // A voice control message (115), its payload whole.
  virtual void voiceMessage(const ByteArray& payload) = 0;
};

}  // namespace kvo
