/*
 * Stands in for the client behind ClientPort. The calls that ask for an action append a line to
 * calls through add, in the order they came, with arguments joined by spaces. Queries such as
 * zoomLevel answer from a fixed value or a field the test sets and leave no line, while infoLine
 * and takeNpcLongMessage both record and answer. Tests read the list directly or through named and
 * called.
 */
#pragma once
// A client port that records what the handlers asked of it, one line per call ("showOk Sai",
// "showScreen ChooseChar", "npcDialog 21 text" ...), for tests of the handlers alone.
#include <string>
#include <vector>

#include "protocol/ClientPort.h"

namespace kvo::test {

class RecordingClient : public ClientPort {
 public:
  // Nothing here clears the list, so counts cover the object's whole life unless the test empties
  // it. It has no lock, so calls from several threads at once are not allowed.
  std::vector<std::string> calls;
  // What takeNpcLongMessage answers (a feature takes the message).
  bool takesNpcLongMessage = false;
  // The answer of zoomLevel; it has to be set before the dispatch that asks for it.
  int zoom = 1;
  bool lowGraphics = false;

  // The calls that start with `name` (the name and a space, or the whole line).
  std::vector<std::string> named(const std::string& name) const;
  // Compares the whole line, arguments included. After showTransport(30, 1),
  // called("showTransport") is false and called("showTransport 30 1") is true, while
  // named("showTransport") returns that line.
  bool called(const std::string& line) const;

  void showOk(const std::string& text) override { add("showOk " + text); }
  void closeDialog() override { add("closeDialog"); }
  void showScreen(Screen screen) override;
  // to_string widens the int8_t to a number, so type 1 is written as "1" and not as a control
  // character.
  void showTransport(int16_t maxTime, int8_t type) override {
    add("showTransport " + std::to_string(maxTime) + " " + std::to_string(type));
  }
  void endLoginWait() override { add("endLoginWait"); }
  void loginRefused() override { add("loginRefused"); }
  void showServerScreen() override { add("showServerScreen"); }
  void savePass() override { add("savePass"); }
  void doLogin() override { add("doLogin"); }
  void forgetTemporaryAccount() override { add("forgetTemporaryAccount"); }
  void closeSession() override { add("closeSession"); }
  void connectIfNeeded() override { add("connectIfNeeded"); }
  void saveTemporaryAccount(const std::string& name) override { add("saveTemporaryAccount " + name); }
  void sendClientType() override { add("sendClientType"); }
  void loginTemporaryAccount(const std::string& name) override { add("loginTemporaryAccount " + name); }
  void getServerList(const std::string& link) override { add("getServerList " + link); }
  void beginMapLoading() override { add("beginMapLoading"); }
  void placeCamera(int32_t cx, int32_t cy) override {
    add("placeCamera " + std::to_string(cx) + " " + std::to_string(cy));
  }
  void snapCamera() override { add("snapCamera"); }
  void clearPointer() override { add("clearPointer"); }
  void clearKeys() override { add("clearKeys"); }
  void showGameScreen() override { add("showGameScreen"); }
  void stopPanelsAndSound() override { add("stopPanelsAndSound"); }
  // Arguments are not quoted, so a name with spaces runs on into the zone: "Old Forest" and 3 give
  // "showMapNotice Old Forest 3".
  void showMapNotice(const std::string& mapName, int32_t zoneId) override {
    add("showMapNotice " + mapName + " " + std::to_string(zoneId));
  }
  void endMapLoading() override { add("endMapLoading"); }
  void exitClient() override { add("exitClient"); }
  std::string serverAddress() const override { return "127.0.0.1:14445"; }
  int zoomLevel() const override { return zoom; }
  bool lowGraphic() const override { return lowGraphics; }
  // Always empty, so code that asks for an image gets none.
  std::optional<Image> loadImage(std::string_view) override { return std::nullopt; }
  void mapEntered() override { add("mapEntered"); }
  // The answer is fixed at false, with no field to change it as there is for takeNpcLongMessage.
  bool infoLine(const std::string& text) override {
    add("infoLine " + text);
    return false;
  }
  void serverAlert(const std::string& text) override { add("serverAlert " + text); }
  void systemNotice(const std::string& text) override { add("systemNotice " + text); }
  void npcDialog(int16_t npcId, const std::string& text) override {
    add("npcDialog " + std::to_string(npcId) + " " + text);
  }
  bool takeNpcLongMessage() override {
    add("takeNpcLongMessage");
    return takesNpcLongMessage;
  }
  void mapTransportList() override { add("mapTransportList"); }
  void intrinsicResult(const std::string& info) override { add("intrinsicResult " + info); }
  void modNotice(const std::string& text) override { add("modNotice " + text); }
  // Keeps the name only; the image itself cannot be checked from calls.
  void imageByNameArrived(const std::string& name, const Image&) override { add("imageByNameArrived " + name); }
  // Character 7 taking 250 gives "hit 7 250", or "hit 7 250 critical" for a critical one.
  // named("hit") finds both, called only the exact form.
  void hit(int32_t charId, int64_t damage, bool critical) override {
    add("hit " + std::to_string(charId) + " " + std::to_string(damage) + (critical ? " critical" : ""));
  }
  // Records the size and not the content: a payload of 5 bytes gives "voiceMessage 5".
  void voiceMessage(const ByteArray& payload) override {
    add("voiceMessage " + std::to_string(payload.size()));
  }

 private:
  void add(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace kvo::test
