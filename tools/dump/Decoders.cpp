#include "Decoders.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "CommandNames.h"
#include "wire/Commands.h"
#include "wire/Framing.h"
#include "wire/messages/CharacterRecord.h"
#include "wire/messages/GameDataParts.h"
#include "wire/messages/Login.h"
#include "wire/messages/MapInfo.h"
#include "wire/messages/OwnCharacter.h"
#include "wire/messages/Play.h"
#include "wire/record/CommandLabel.h"

namespace kvo::dump {
namespace {

using messages::LongWidth;
namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

// "name=value" fields separated by spaces; texts quoted, control characters escaped.
class Fields {
 public:
  Fields& operator()(const char* name, const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
      if (c == '"' || c == '\\') {
        quoted += '\\';
        quoted += static_cast<char>(c);
      } else if (c < 0x20 || c == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
        quoted += escape;
      } else {
        quoted += static_cast<char>(c);
      }
    }
    return add(name, quoted + "\"");
  }
  Fields& operator()(const char* name, const char* text) { return (*this)(name, std::string(text)); }
  template <typename Number>
  Fields& operator()(const char* name, Number value) {
    return add(name, std::to_string(+value));
  }
  Fields& operator()(const char* name, bool value) { return add(name, value ? "yes" : "no"); }
  std::string text() const { return text_; }

 private:
  Fields& add(const char* name, const std::string& value) {
    if (!text_.empty()) text_ += ' ';
    text_ += std::string(name) + "=" + value;
    return *this;
  }
  std::string text_;
};

std::string mapInfoText(const messages::MapInfo& info) {
  return Fields()("me.x", info.cx)("me.y", info.cy)("exits", info.exits.size())("mobs", info.mobs.size())(
             "npcs", info.npcs.size())("items", info.items.size())("bgItems", info.bgItems.size())
      .text();
}

// Reads a struct with read(myReader&, args...), then describes it.
template <typename T, typename Describe, typename... Args>
std::function<std::string(myReader&, LongWidth)> as(Describe describe, Args... args) {
  return [describe, args...](myReader& r, LongWidth) {
    T m;
    m.read(r, args...);
    return describe(m);
  };
}
template <typename T, typename Describe>
std::function<std::string(myReader&, LongWidth)> asWithWidth(Describe describe) {
  return [describe](myReader& r, LongWidth width) {
    T m;
    m.read(r, width);
    return describe(m);
  };
}

struct Decoder {
  Side side;
  int8_t command;
  int sub;  // NO_SUB: not a container
  std::function<std::string(myReader&, LongWidth)> read;
};

const std::vector<Decoder>& decoders() {
  using namespace messages;
  static const std::vector<Decoder> table = {
      // ---- to the server
      {Side::ToServer, cmd::NOT_LOGIN, toServer::notLogin::LOGIN, as<LoginRequest>([](const LoginRequest& m) {
         return Fields()("user", m.user)("pass", m.pass)("version", m.version)("type", m.type).text();
       })},
      {Side::ToServer, cmd::NOT_LOGIN, toServer::notLogin::REGISTER,
       as<RegisterRequest>([](const RegisterRequest& m) {
         Fields f;
         f("user", m.user)("pass", m.pass);
         if (m.guestName) f("guestName", *m.guestName)("guestPass", m.guestPass);
         return f.text();
       })},
      {Side::ToServer, toServer::GUEST_LOGIN, NO_SUB,
       as<GuestLogin>([](const GuestLogin& m) { return Fields()("name", m.name).text(); })},
      {Side::ToServer, cmd::NOT_MAP, toServer::notMap::CREATE_CHAR, as<CreateCharacter>([](const CreateCharacter& m) {
         return Fields()("name", m.name)("gender", m.gender)("hair", m.hair).text();
       })},
      {Side::ToServer, toServer::CHAR_MOVE, NO_SUB, as<MoveRequest>([](const MoveRequest& m) {
         Fields f;
         f("mode", m.mode)("x", m.x);
         if (m.y) f("y", *m.y);
         return f.text();
       })},
      {Side::ToServer, toServer::CONFIRM_MENU, NO_SUB, as<MenuChoice>([](const MenuChoice& m) {
         return Fields()("npc", m.npcId)("select", m.select).text();
       })},
      // ---- to the client
      {Side::ToClient, toClient::CHAR_LIST, NO_SUB, as<CharacterList>([](const CharacterList& m) {
         Fields f;
         f("count", m.characters.size());
         for (const auto& c : m.characters) f("id", c.playerID)("name", c.name)("power", c.power);
         return f.text();
       })},
      {Side::ToClient, toClient::LOGIN_ANSWER, NO_SUB, as<LoginAnswer>([](const LoginAnswer& m) {
         return m.ok ? Fields()("ok", true).text() : Fields()("ok", false)("reason", m.reason).text();
       })},
      {Side::ToClient, cmd::NOT_LOGIN, toClient::notLogin::SERVER_LIST, as<ServerList>([](const ServerList& m) {
         return Fields()("list", m.list)("topUp", m.topUp)("adminLink", m.adminLink).text();
       })},
      {Side::ToClient, cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS, as<DataVersions>([](const DataVersions& m) {
         return Fields()("data", m.vsData)("map", m.vsMap)("skill", m.vsSkill)("item", m.vsItem)("guest", m.guest)
             .text();
       })},
      {Side::ToClient, toClient::GAME_DATA, NO_SUB, as<GameDataBlocks>([](const GameDataBlocks& m) {
         return Fields()("version", m.version)("darts", m.darts.size())("arrows", m.arrows.size())(
                    "effects", m.effects.size())("images", m.images.size())("parts", m.parts.size())(
                    "skillPaints", m.skillPaints.size())
             .text();
       })},
      {Side::ToClient, cmd::NOT_MAP, toClient::notMap::MAP_TEMPLATES, as<MapTemplates>([](const MapTemplates& m) {
         return Fields()("version", m.version)("maps", m.mapNames.size())("npcTemplates", m.npcTemplates.size())(
                    "mobTemplates", m.mobTemplates.size())
             .text();
       })},
      {Side::ToClient, cmd::NOT_MAP, toClient::notMap::SKILL_TEMPLATES,
       as<SkillTemplates>([](const SkillTemplates& m) {
         return Fields()("version", m.version)("skillOptions", m.skillOptions.size())("classes", m.classes.size())
             .text();
       })},
      {Side::ToClient, cmd::NOT_MAP, toClient::notMap::ITEM_DATA, as<ItemData>([](const ItemData& m) {
         return Fields()("version", m.version)("kind", m.kind)("options", m.options.size())(
                    "templates", m.templates.size())("head2Fr", m.head2Fr.size())
             .text();
       })},
      {Side::ToClient, cmd::NOT_MAP, toClient::notMap::MAP_GRID, asWithWidth<MapGridAnswer>([](const MapGridAnswer& m) {
         return Fields()("width", m.width)("height", m.height).text() + " " + mapInfoText(m.info);
       })},
      {Side::ToClient, toClient::MAP_ENTRY, NO_SUB, asWithWidth<MapEntry>([](const MapEntry& m) {
         return Fields()("map", m.mapID)("name", m.mapName)("zone", m.zoneID).text() + " " + mapInfoText(m.info);
       })},
      {Side::ToClient, toClient::CHAR_ENTER, NO_SUB, asWithWidth<CharacterEnter>([](const CharacterEnter& m) {
         return Fields()("id", m.charId)("name", m.record.cName)("x", m.record.cx)("y", m.record.cy).text();
       })},
      {Side::ToClient, toClient::CHAR_MOVE, NO_SUB, as<CharacterMove>([](const CharacterMove& m) {
         return Fields()("id", m.charId)("x", m.x)("y", m.y).text();
       })},
      {Side::ToClient, toClient::CHAT, NO_SUB,
       as<ChatLine>([](const ChatLine& m) { return Fields()("id", m.charId)("text", m.text).text(); })},
      {Side::ToClient, toClient::OPEN_ZONE_LIST, NO_SUB, as<ZoneList>([](const ZoneList& m) {
         std::string zones;
         for (const auto& z : m.zones) {
           zones += (zones.empty() ? "" : ",") + std::to_string(z.zone) + ":" + std::to_string(z.players) + "/" +
                    std::to_string(z.capacity);
         }
         return "zones=" + zones;
       })},
      {Side::ToClient, toClient::NPC_DIALOG, NO_SUB, as<NpcDialog>([](const NpcDialog& m) {
         Fields f;
         f("npc", m.npcId)("text", m.text);
         for (const auto& o : m.options) f("option", o);
         return f.text();
       })},
      {Side::ToClient, toClient::OWN_STATS, NO_SUB, asWithWidth<OwnStats>([](const OwnStats& m) {
         return Fields()("hp", m.cHP)("hpFull", m.cHPFull)("mp", m.cMP)("mpFull", m.cMPFull)("damage", m.cDamFull)(
                    "defence", m.cDefull)("potential", m.cTiemNang)
             .text();
       })},
      {Side::ToClient, cmd::SUB_COMMAND, toClient::subCommand::OWN_CHARACTER,
       as<OwnCharacter>([](const OwnCharacter& m) {
         return Fields()("id", m.charID)("name", m.cName)("class", m.nClass)("power", m.cPower)(
                    "skills", m.skills.size())("body", m.body.size())("bag", m.bag.size())("box", m.box.size())
             .text();
       })},
  };
  return table;
}

std::string keyMessageText(const record::Record& r) {
  const KeyMessage key = parseKeyMessage(r.payload);
  Fields f;
  f("key", std::to_string(key.key.size()) + " bytes");
  if (key.hasSecondServer) f("IP2", key.IP2)("PORT2", key.PORT2)("connect2", key.isConnect2);
  return f.text();
}

}  // namespace

std::optional<std::string> decodePayload(const record::Record& record, LongWidth width) {
  const bool toServer = record.event == record::Event::ToServer;
  try {
    if (!toServer && record.command == cmd::GET_KEY) return keyMessageText(record);
    const bool container = record::isContainerCommand(record.command) && !record.payload.empty();
    const int sub = container ? record.payload[0] : NO_SUB;
    for (const Decoder& d : decoders()) {
      if (d.command != record.command || d.sub != sub || d.side != (toServer ? Side::ToServer : Side::ToClient)) {
        continue;
      }
      myReader r(ByteArray(record.payload.begin() + (container ? 1 : 0), record.payload.end()));
      std::string text = d.read(r, width);
      if (r.available() > 0) text += " (+" + std::to_string(r.available()) + " bytes)";
      return text;
    }
  } catch (const std::exception&) {
    // Not what its command promises: the hex shows what it is.
  }
  return std::nullopt;
}

}  // namespace kvo::dump
