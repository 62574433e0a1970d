// Login, character list, the server's alerts and the server list.
#include "protocol/GameData.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "wire/messages/Login.h"

namespace kvo::handlers {

namespace {

const char* const ADMIN_LINK_RECORD = "AdminLink";

}  // namespace

// 0: the character list of the account.
void charList(HandlerContext& c, Message& msg) {
  std::vector<World::CharSummary> list;
  for (auto& s : decode<messages::CharacterList>(msg).characters)
    list.push_back({s.playerID, std::move(s.name), s.head, s.body, s.leg, s.power});
  world(c).charList = std::move(list);
  reachStage(c, Stage::LoggedIn);
  c.client.showScreen(ClientPort::Screen::ChooseChar);
}

// 1: the login answer. Accepted: the temporary account is forgotten and the login starts
// again on a fresh session; refused: the reason in an OK dialog, and the login wait ends with
// the login screen as typed.
void loginAnswer(HandlerContext& c, Message& msg) {
  const auto answer = decode<messages::LoginAnswer>(msg);
  if (!answer.ok) {
    showOk(c, answer.reason);
    c.client.loginRefused();
    return;
  }
  c.client.forgetTemporaryAccount();
  c.client.closeSession();
  c.client.doLogin();
}

// -26: a server alert in an OK dialog; a login wait ends with it.
void serverAlert(HandlerContext& c, Message& msg) {
  const std::string text = in(msg).readUTF();
  c.client.serverAlert(text);
  closeDialog(c);
  showOk(c, text);
  world(c).isLoadingMap = false;
  c.client.endLoginWait();
}

// -29/2: the server list address, the top-up switch and the admin-link flag. A stored
// admin link of 1 keeps the list the player has.
void serverList(HandlerContext& c, Message& msg) {
  Rms& rms = c.rms();
  if (rms.loadRMSInt(ADMIN_LINK_RECORD) == 1) return;
  const auto list = decode<messages::ServerList>(msg);
  World& w = world(c);
  w.linkDefault = list.list;
  c.client.getServerList(w.linkDefault);
  w.CanNapTien = list.topUp == 1;
  rms.saveRMSInt(ADMIN_LINK_RECORD, list.adminLink);
}

// -28/4: the versions of the four data parts; current parts load from their records,
// the others are requested.
void dataVersions(HandlerContext& c, Message& msg) {
  const auto versions = decode<messages::DataVersions>(msg);
  reachStage(c, Stage::LoggedIn);
  c.client.savePass();
  MapState& ms = mapState(c);
  ms.isAutoPlay = false;
  ms.vsData = versions.vsData;
  ms.vsMap = versions.vsMap;
  ms.vsSkill = versions.vsSkill;
  ms.vsItem = versions.vsItem;
  if (versions.guest) {
    Rms& rms = c.rms();
    rms.deleteRecord("acc");
    rms.deleteRecord("pass");
  } else {
    c.client.forgetTemporaryAccount();
  }
  c.gameData.updateOrLoadParts();
}

// -29/9: ping answer.
void pingAnswer(HandlerContext& c, Message& /*msg*/) {
  if (c.pong) c.pong();
}

}  // namespace kvo::handlers
