#pragma once
// The class-level state of the world classes, one copy per variant: the own character and
// companions, the map-loading flags, and the templates received from the server.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "wire/messages/Play.h"
#include "wire/messages/ServerDefined.h"
#include "world/ChatLog.h"
#include "world/Char.h"
#include "world/ItemTemplates.h"
#include "world/MobTemplate.h"
#include "world/NpcTemplate.h"

namespace kvo {

class World {
 public:
  // The own character; created empty on first use.
  std::shared_ptr<Char> myCharz();
  void clearMyChar() { myChar.reset(); }
  std::shared_ptr<Char> myPetz();
  std::shared_ptr<Char> MyPet2z();

  std::shared_ptr<Char> myChar, myPet, myPet2;
  bool isLoadingMap = false;
  bool ischangingMap = false;
  bool isLockKey = false;

  std::vector<MobTemplate> arrMobTemplate;                    // Mob.arrMobTemplate
  std::vector<std::shared_ptr<const NpcTemplate>> arrNpcTemplate;  // Npc.arrNpcTemplate
  ItemTemplates itemTemplates;
  std::map<int32_t, int32_t> effTemplateTypes;  // effect template id -> type
  std::vector<int16_t> idHead, idAvatar;        // Char.idHead / Char.idAvatar
  int16_t infoHead = -1, infoBody = -1, infoLeg = -1;  // pictures the information line shows
  std::vector<int32_t> optionalValues;  // -94
  int16_t storedShort = 0;              // -93
  int8_t storedByte = 0;
  std::map<int8_t, int32_t> valuesByIndex;  // 97
  int8_t boxMode = 0;                       // the storage box panel's mode
  // Trade (-86, 39): who invited, the partner, both offers; typeTradeOrder 1: own side
  // accepted, 2: the partner accepted.
  int32_t tradeInviteFrom = -1, tradePartner = -1, tradePartnerGold = 0;
  int32_t typeTradeOrder = 0;
  std::vector<std::shared_ptr<Item>> tradeOffer, tradePartnerOffer;
  int16_t x_hint = 0, y_hint = 0;             // task hint position (43)
  std::vector<std::string> mapNames, planetNames;  // map transport list (-91)
  std::string intrinsicName;                  // intrinsic skills (112)
  std::vector<std::string> intrinsics;
  // The account's characters (0).
  struct CharSummary {
    int32_t playerID = 0;
    std::string name;
    int16_t head = 0, body = 0, leg = 0;
    int64_t power = 0;
  };
  std::vector<CharSummary> charList;
  std::string linkDefault;         // server list address the server gave (-29/2)
  bool CanNapTien = false;         // the top-up entry is offered
  int16_t timeLogin = 0;           // login queue wait (122), seconds
  int64_t lastTimeLogin = 0;
  int32_t rank = 0;
  std::vector<std::string> chatVip;
  std::vector<int16_t> luckyRoundItems;  // lucky wheel result (-127)
  int32_t luckyWinning = -1;             // lucky-number draw (-126)
  std::vector<int32_t> luckyOwnNumbers;
  struct ImageSource {
    std::string name;
    int8_t version = 0;
  };
  std::vector<ImageSource> imageSources;  // -111
  struct PkFlag {
    int8_t id = 0;
    int16_t icon = -1;
  };
  std::vector<PkFlag> pkFlags;            // -103
  struct BigBoss {
    int32_t id = 0;
    int32_t x = 0, y = 0;
    int64_t hp = 0;
    int8_t action = 0;
    bool shown = false;
  } bigBoss;                              // 101, 102
  std::string advertisementId;            // 121
  std::string temporaryAccount;           // the server-made account name (-101)
  std::shared_ptr<Item> itemDetails;      // item option details (100)

  // What the server-defined commands carry (docs/payloads.md).
  messages::ClanInfo clanInfo;
  bool hasClan = false;
  std::vector<messages::ClanSummary> clanSearch;
  std::vector<messages::ClanIcon> clanIcons, clanImages;
  std::map<int16_t, std::vector<int16_t>> clanImageParts;
  messages::ClanInvite clanInvite;
  bool clanInvitePending = false;
  std::vector<messages::PlayerEntry> friends, enemies;
  std::vector<messages::ZoneEntry> zones;  // the zone list of the current map (29)
  ChatLog chatLog;                         // map, world and private chat seen lately
  messages::ConsignPage consignPage;
  messages::Combination combination;
  std::vector<messages::Achievement> achievements;
  messages::Ranking ranking;
  messages::MagicTree magicTree;
  std::vector<std::string> magicTreeMenu;
  std::vector<messages::RadarCard> radar;

  // Smaller server-driven values (docs/payloads.md).
  bool isWishSpirit = false;   // -83
  int32_t skyColor = 0;
  std::vector<std::pair<int16_t, int8_t>> shortBytePairs;  // -77
  std::map<int8_t, std::map<int8_t, int32_t>> listValues;  // -73: list id -> index -> value
  std::vector<std::string> levelCaptions;                  // -41
  std::map<int8_t, int8_t> options;                        // 24
  struct GameInfo {
    std::string title, content;
  };
  std::vector<GameInfo> gameInfo;                          // 50
  std::vector<std::string> taskOrders;                     // 96
  std::shared_ptr<Item> otherPlayerItem;                   // 90
  int32_t otherPlayerItemOwner = -1;
  struct Instance {
    int8_t kind = 0;
    std::string name;
    int16_t seconds = 0;
    std::vector<int16_t> counts;
  } instance;                                              // 20
  int8_t ownByteValue = 0;                                 // -28/20

  // Pseudo-random numbers for cosmetic choices (boss auras ...).
  uint32_t random() { return rng_(); }

 private:
  std::minstd_rand rng_{12345};
};

}  // namespace kvo
