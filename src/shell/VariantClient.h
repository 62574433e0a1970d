#pragma once
// The client side of one variant's message handlers: what they ask of the interface (dialogs,
// screens, the login steps, the map view while a map loads) is carried out on the variant's
// canvas and screens, and the notices go to the variant's features as game events.
//
// The login steps and the login screens wait for the start of the next frame step, in the
// order they were asked for: they close and open connections, which must not happen inside
// the dispatch of the connection that asked (nor twice within the session's connect pace).
#include <functional>
#include <vector>

#include "game/GameEvents.h"
#include "protocol/ClientPort.h"

namespace kvo {

class Main;

class VariantClient final : public ClientPort {
 public:
  explicit VariantClient(Main& main) : main_(main) {}

  // Carries out the login steps asked for since the last frame step (GameCanvas's step).
  void runLoginSteps();

  void showOk(const std::string& text) override;
  void closeDialog() override;
  void showScreen(Screen screen) override;
  void showTransport(int16_t maxTime, int8_t type) override;
  void endLoginWait() override;
  void loginRefused() override;
  void showServerScreen() override;

  void savePass() override;
  void doLogin() override;
  void forgetTemporaryAccount() override;
  void closeSession() override;
  void connectIfNeeded() override;
  void saveTemporaryAccount(const std::string& name) override;
  void sendClientType() override;
  void loginTemporaryAccount(const std::string& name) override;
  void getServerList(const std::string& link) override;

  void beginMapLoading() override;
  void placeCamera(int32_t cx, int32_t cy) override;
  void snapCamera() override;
  void clearPointer() override;
  void clearKeys() override;
  void showGameScreen() override;
  void stopPanelsAndSound() override;
  void showMapNotice(const std::string& mapName, int32_t zoneId) override;
  void endMapLoading() override;
  void exitClient() override;

  std::string serverAddress() const override;
  int zoomLevel() const override;
  bool lowGraphic() const override;
  std::optional<Image> loadImage(std::string_view path) override;

  void mapEntered() override;
  bool infoLine(const std::string& text) override;
  void serverAlert(const std::string& text) override;
  void systemNotice(const std::string& text) override;
  void npcDialog(int16_t npcId, const std::string& text) override;
  bool takeNpcLongMessage() override;
  void mapTransportList() override;
  void intrinsicResult(const std::string& info) override;
  void modNotice(const std::string& text) override;
  void imageByNameArrived(const std::string& name, const Image& image) override;
  void hit(int32_t charId, int64_t damage, bool critical) override;
  void voiceMessage(const ByteArray& payload) override;

 private:
  void later(std::function<void()> step) { loginSteps_.push_back(std::move(step)); }
  void switchScreen(Screen screen);
  // The variant's features take the notices (true: one consumed it).
  bool publish(const GameEvent& event);

  Main& main_;
  std::vector<std::function<void()>> loginSteps_;
};

}  // namespace kvo
