// Login, character list, the server's alerts and the server list.
#include "automation/ModFunc.h"
#include "automation/TextMatch.h"
#include "platform/mSystem.h"
#include "shell/GameCanvas.h"
#include "shell/IServerScreen.h"
#include "shell/mScreen.h"
#include "protocol/GameData.h"
#include "protocol/Session_ME.h"
#include "storage/Rms.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"

namespace kvo {

using namespace handlers;

namespace {

const char* const POWER_LIMIT_TEXT = "Vui lòng mở giới hạn sức mạnh";
const char* const STATS_MAXED_INFO = "Chỉ số đã đạt tối đa";
const char* const ADMIN_LINK_RECORD = "AdminLink";

// 0: the character list of the account.
void charList(Controller& c, Message& msg) {
  myReader& r = in(msg);
  int n = r.readByte();
  std::vector<World::CharSummary> list;
  for (int i = 0; i < n; ++i) {
    World::CharSummary s;
    s.playerID = r.readInt();
    s.name = r.readUTF();
    s.head = r.readShort();
    s.body = r.readShort();
    s.leg = r.readShort();
    s.power = r.readLong();
    list.push_back(std::move(s));
  }
  world(c).charList = std::move(list);
  ui(c).screen = "chooseChar";
}

// 1: the login answer. Accepted: the temporary account is forgotten and the login starts
// again on a fresh session; refused: the reason in an OK dialog.
void loginAnswer(Controller& c, Message& msg) {
  if (in(msg).readBool()) {
    ServerUi& u = ui(c);
    u.send({"forgetTemporaryAccount", {}, {}});
    u.send({"closeSession", {}, {}});
    u.send({"doLogin", {}, {}});
    return;
  }
  showOk(c, in(msg).readUTF());
}

// Automation reactions to an alert text.
void alertReactions(Controller& c, const std::string& text) {
  ModFunc& mod = c.main().modFunc();
  bool powerLimit = text == POWER_LIMIT_TEXT;
  if (powerLimit || text.empty() || containsIgnoreCase(text, "tiềm năng")) {
    mod.indexAutoPoint = -1;
    mod.pointIncrease = 0;
    mod.autoPointForPet = false;
    if (powerLimit) addInfo(c, STATS_MAXED_INFO);
  }
  if (containsIgnoreCase(text, "hành trang") || containsIgnoreCase(text, "không đủ"))
    mod.isAutoBuying = false;
}

// -26: a server alert in an OK dialog.
void serverAlert(Controller& c, Message& msg) {
  std::string text = in(msg).readUTF();
  alertReactions(c, text);
  closeDialog(c);
  showOk(c, text);
  world(c).isLoadingMap = false;
  GameCanvas& canvas = c.main().gameCanvas();
  canvas.isContinueToLogin = false;
  c.main().modFunc().autoLogin.waitToNextLogin = false;
  if (canvas.loginScr && canvas.currentScreen == canvas.loginScr && canvas.serverScreen)
    canvas.serverScreen->screen().switchToMe();
}

// -29/2: the server list address, the top-up switch and the admin-link flag. A stored
// admin link of 1 keeps the list the player has.
void serverList(Controller& c, Message& msg) {
  Rms& rms = c.main().rms();
  if (rms.loadRMSInt(ADMIN_LINK_RECORD) == 1) return;
  World& w = world(c);
  w.linkDefault = in(msg).readUTF();
  ui(c).send({"GetServerList", {}, w.linkDefault});
  w.CanNapTien = in(msg).readByte() == 1;
  rms.saveRMSInt(ADMIN_LINK_RECORD, in(msg).readByte());
}

// -28/4: the versions of the four data parts; current parts load from their records,
// the others are requested.
void dataVersions(Controller& c, Message& msg) {
  MapState& ms = mapState(c);
  ui(c).send({"savePass", {}, {}});
  ms.isAutoPlay = false;
  ms.vsData = in(msg).readByte();
  ms.vsMap = in(msg).readByte();
  ms.vsSkill = in(msg).readByte();
  ms.vsItem = in(msg).readByte();
  if (in(msg).readByte() == 1) {
    Rms& rms = c.main().rms();
    rms.deleteRecord("acc");
    rms.deleteRecord("pass");
  } else {
    ui(c).send({"forgetTemporaryAccount", {}, {}});
  }
  c.main().gameData().updateOrLoadParts();
}

// -29/9: ping answer.
void pingAnswer(Controller& c, Message& /*msg*/) {
  if (auto* session = dynamic_cast<Session_ME*>(&c.main().session())) session->nhanPong();
}

}  // namespace

void registerLoginHandlers(DispatchTables& t) {
  t.main.add(0, "charList", &charList);
  t.main.add(1, "loginAnswer", &loginAnswer);
  t.main.add(-26, "serverAlert", &serverAlert);
  t.notMap.add(4, "dataVersions", &dataVersions);
  t.notLogin.add(2, "serverList", &serverList);
  t.notLogin.add(9, "pingAnswer", &pingAnswer);
}

}  // namespace kvo
