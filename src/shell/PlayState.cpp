/*
 * Writes a snapshot of one variant into a JSON object, one key per topic, gathered from the server
 * list, sessions, map, world and screens. Each assignment replaces the whole value under its key,
 * so earlier content there is lost. The target has to be an object or null, as the JSON library
 * throws on string keys for other types.
 */
#include "shell/PlayState.h"

#include <nlohmann/json.hpp>
#include <typeinfo>

#include "net/NetConfig.h"
#include "protocol/Session_ME.h"
#include "protocol/Session_ME2.h"
#include "shell/SessionWiring.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"
#include "shell/ServerListScreen.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

// The action states by number (Char::A_*), as the dump names them.
const char* actionName(int32_t state) {
  switch (state) {
    case Char::A_STAND: return "stand";
    case Char::A_RUN: return "run";
    case Char::A_JUMP: return "jump";
    case Char::A_FALL: return "fall";
    case Char::A_DEADFLY: return "deadFly";
    case Char::A_NOTHING: return "nothing";
    case Char::A_ATTK: return "attack";
    case Char::A_INJURE: return "injure";
    case Char::A_AUTOJUMP: return "autoJump";
    case Char::A_FLY: return "fly";
    case Char::SKILL_STAND: return "skillStand";
    case Char::SKILL_FALL: return "skillFall";
    case Char::A_DEAD: return "dead";
    case Char::A_HIDE: return "hide";
    // Unlisted states share one name; the dump writes the number beside it, so they can still be
    // told apart.
    default: return "other";
  }
}

nlohmann::json heldSlots(const KeySlotArray& held) {
  // Starts as an array so that no held key gives [] and not null; slots 2 and 5 held give [2,5].
  nlohmann::json out = nlohmann::json::array();
  for (size_t slot = 0; slot < held.size(); ++slot)
    if (held[slot]) out.push_back(slot);
  return out;
}

}  // namespace

void playState(Main& m, nlohmann::json& out) {
  const ServerListScreen& servers = m.serverListScreen();
  // A braced list whose entries are all pairs led by a string becomes a JSON object, so each entry
  // must keep that form.
  out["server"] = {{"name", servers.tenMayChu()},
                   {"index", servers.ipSelect},
                   {"count", servers.address.size()},
                   {"testConnect", servers.testConnect},
                   {"proto", NetConfig::GiaoThuc() == GiaoThucMang::WSS ? "wss" : "tcp"},
                   {"tls", NetConfig::DungTls()}};
  try {
    out["connection"] = sessionsDumpState(m.sessionME(), m.sessionME2());
  } catch (const std::bad_cast&) {
    // Reached when a cast to a reference type fails above; only the connected flag from the
    // general session is written then.
    out["connection"] = {{"main", {{"connected", m.session().isConnected()}}}};
  }
  const TileMap& map = m.tileMap();
  out["map"] = {{"id", map.mapID}, {"name", map.mapName}, {"zone", map.zoneID}};
  const World& w = m.world();
  if (w.myChar) {
    const Char& me = *w.myChar;
    out["me"] = {{"id", me.charID}, {"name", me.cName}, {"x", me.cx}, {"y", me.cy},
                 {"state", me.statusMe}, {"action", actionName(me.statusMe)}, {"dir", me.cdir}};
  } else {
    // The key stays present without a character, so a reader finds null and not a missing field.
    out["me"] = nullptr;
  }
  const MapState& scr = m.mapState();
  out["inMap"] = {{"chars", scr.vCharInMap.size()},
                  {"mobs", scr.vMob.size()},
                  {"npcs", scr.vNpc.size()},
                  {"items", scr.vItemMap.size()}};
  out["autoPlay"] = {{"on", scr.isAutoPlay}, {"canAutoPlay", scr.canAutoPlay}, {"isChangeZone", scr.isChangeZone}};
  const Capcha& capcha = scr.capcha;
  std::string keys;
  for (const auto& key : capcha.strCapcha) keys += key;
  out["antiBot"] = {{"open", capcha.isOpen()}, {"keys", keys}, {"input", capcha.keyInput}};
  const GameCanvas& c = m.gameCanvas();
  // Either sign of a wait is enough: with the canvas flag off and timeLogin at 5 this is true, and
  // loginQueue shows the 5.
  out["waits"] = {{"login", c.isContinueToLogin || w.timeLogin > 0},
                  {"loginQueue", w.timeLogin},
                  {"loadingMap", w.isLoadingMap}};
  // Touch is taken from isPC here, not from the canvas's isTouch.
  out["input"] = {{"touch", !m.isPC}, {"held", heldSlots(c.keyHold)}};
  const LoginScr& login = m.loginScr();
  out["login"] = {{"isLogin2", login.isLogin2}, {"isCheck", login.isCheck}};
}

}  // namespace kvo
