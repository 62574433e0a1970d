#pragma once
// Every command and sub-command of the game protocol, named once, with its payload beside it.
// Client, server and tests use these names instead of bare numbers.
//
// A number can mean different things in the two directions (33 is a menu from the server and
// an NPC request from the client), so each direction has its own names: cmd::toClient for what
// the server sends, cmd::toServer for what the client sends. The container commands -28, -29
// and -30 carry a sub-command as their first payload byte; their sub-commands are in the
// nested namespaces notMap, notLogin and subCommand. Layouts start after that byte.
//
// Notation (big-endian): byte, ubyte, bool (a byte, true above 0), short, ushort, int,
// long (8 bytes), long* (4 bytes while the connection reads longs as ints, else 8),
// text (signed 16-bit byte count, UTF-8), block (int length; bytes only when it is 2 or
// more), char id (int), mob index (ubyte into the map's monster list), ground id (short).
// "[..]" is optional: present only when bytes remain. Layouts with a struct in
// wire/messages/ name it; docs/payloads.md has the layouts the server defines.
#include <cstdint>

namespace kvo::cmd {

// Key request and key message, exchanged unscrambled before anything else (wire/Framing.h).
inline constexpr int8_t GET_KEY = -27;
// Containers: the first payload byte is a sub-command.
inline constexpr int8_t NOT_MAP = -28;
inline constexpr int8_t NOT_LOGIN = -29;
inline constexpr int8_t SUB_COMMAND = -30;
// Voice control in both directions: a type byte, then that type's fields (wire/messages/Voice.h).
inline constexpr int8_t VOICE = 115;

namespace toClient {

// ---- login and start-up ----------------------------------------------------------------
inline constexpr int8_t CHAR_LIST = 0;         // messages::CharacterList
inline constexpr int8_t LOGIN_ANSWER = 1;      // messages::LoginAnswer
inline constexpr int8_t NO_CHARACTER = 2;      // empty: open character creation
inline constexpr int8_t OPEN_REGISTER = 42;    // empty
inline constexpr int8_t BACK_TO_LOGIN = 48;    // empty: reset and close the session
inline constexpr int8_t LOGIN_QUEUE = 122;     // seconds to wait (short)
inline constexpr int8_t LOGIN_SAVED = -102;    // empty: log in again with the saved account
inline constexpr int8_t GUEST_ACCOUNT = -101;  // account name (text)
inline constexpr int8_t ALERT = -26;           // text, shown in an OK dialog
inline constexpr int8_t CLEAR_RECORDS = -92;   // empty: records cleared but client type and zoom
inline constexpr int8_t CHECK_CONTROLLER = -120;  // empty; answered at once
inline constexpr int8_t CHECK_MAP = -121;         // empty; answered at once
inline constexpr int8_t SERVER_DATA = -110;  // action (byte), record name (text); action 1: length (int), bytes
inline constexpr int8_t IMAGE_SOURCES = -111;  // count (short); each: name (text), version (byte)
inline constexpr int8_t ADVERTISEMENT = 121;   // public id (text)
inline constexpr int8_t MOD_NOTICE = 98;       // text for the hub's scrolling line

// ---- game data, resources and pictures -------------------------------------------------
inline constexpr int8_t GAME_DATA = -87;      // messages::GameDataBlocks (long frame)
inline constexpr int8_t RESOURCE = -74;       // action (byte), then by action: 0 version (int);
                                              // 1 count (short); 2 path (text), size (int), bytes;
                                              // 3 version (int); 4 name (text), block
inline constexpr int8_t ICON_IMAGE = -67;     // icon id (int), block
inline constexpr int8_t EFFECT_DATA = -66;    // effect id (short), block, format (byte), block
inline constexpr int8_t IMAGE_BY_NAME = 66;   // name (text), frame count (byte), block
inline constexpr int8_t MOB_TEMPLATE_DATA = 11;  // template id (ubyte), format (byte), block, block,
                                                 // data type (byte); types 1, 2: block (boss frames)
inline constexpr int8_t BG_ITEM_IMAGE = -32;  // item id (short), size (int), bytes (long frame)
inline constexpr int8_t BG_ITEM_LIST = -31;   // the map's background items
inline constexpr int8_t TILE_SETS = -82;      // formats::encodeTileSets (world/formats/TileSets.h)

// ---- maps ------------------------------------------------------------------------------
inline constexpr int8_t MAP_ENTRY = -24;      // messages::MapEntry
inline constexpr int8_t TRANSPORT = -105;     // seconds (short), kind (byte): the travel screen
inline constexpr int8_t MAP_TRANSPORT_LIST = -91;  // count (byte); each: map name, planet name (texts)
inline constexpr int8_t OPEN_ZONE_LIST = 29;  // messages::ZoneList
inline constexpr int8_t RESET_GAME_SCREEN = -22;  // empty
inline constexpr int8_t MAP_EFFECT = 113;     // effect id, x, y (shorts), loops (byte)
inline constexpr int8_t WISH_SPIRIT = -83;    // on (bool), sky colour (int)
inline constexpr int8_t NPC_AURAS = -23;      // count (byte); each: NPC template id, aura id (shorts)
inline constexpr int8_t NPC_STATUS = -122;    // NPC id (short); count (byte), shorts; status (byte); int
inline constexpr int8_t NPC_BUBBLE = 124;     // NPC id (short), text

// ---- characters on the map -------------------------------------------------------------
inline constexpr int8_t CHAR_ENTER = -5;      // messages::CharacterEnter
inline constexpr int8_t CHAR_LEAVE = -6;      // char id
inline constexpr int8_t CHAR_MOVE = -7;       // messages::CharacterMove
inline constexpr int8_t CHAR_DIE = -8;        // messages::Death (with the char id)
inline constexpr int8_t CHAR_REVIVE = 84;     // messages::Revival
inline constexpr int8_t SET_CHAR_POS = 123;   // char id; x, y (shorts); kind (byte)
inline constexpr int8_t CHAR_BAG = -64;       // char id; bag (ubyte)
inline constexpr int8_t CHAR_TELEPORT = -65;  // char id; kind (byte)
inline constexpr int8_t CHAR_TRANSFORM = -90;  // kind (byte); char id; unless kind is -1:
                                               // head, body, leg (shorts), byte
inline constexpr int8_t CHAR_CLAN_ID = -61;   // char id; value (int)
inline constexpr int8_t MP_PERCENT = -123;    // char id; percent (byte)
inline constexpr int8_t CHARS_UPDATE = 18;    // count (byte); each: char id, x, y (shorts), HP (long*)
inline constexpr int8_t CHAR_MOVE_FAST = 58;  // char id; two shorts; char id
inline constexpr int8_t KILL_TARGET_NOTICE = 62;  // char id
inline constexpr int8_t KILL_TARGET_SET = 63;     // char id
inline constexpr int8_t KILL_TARGET_RESET = 64;   // char id
inline constexpr int8_t CHAT = 44;            // messages::ChatLine
inline constexpr int8_t FUSION = 125;         // kind (byte); char id
inline constexpr int8_t EFFECT_ON_CHAR = -128;  // action (byte), char id; actions 0, 1: template
                                                // (byte); 0 also: start, duration (ints), param (short)
inline constexpr int8_t HOLD_EFFECTS = -124;  // kind (byte), on (byte), target (byte: 0 char, 1 mob);
                                              // char id or mob index
inline constexpr int8_t PET_FOLLOW = 31;      // char id, shown (byte); shown 1: icon (short),
                                              // count (byte), frame ids (shorts)

// ---- monsters (all start with a mob index) ---------------------------------------------
inline constexpr int8_t MOB_HIT = -9;         // messages::MobHit
inline constexpr int8_t MOB_MISS = 45;        // HP (int)
inline constexpr int8_t MOB_ATTACK_CHAR = -10;  // messages::MobAttack (with the char id)
inline constexpr int8_t MOB_ATTACK_ME = -11;  // messages::MobAttack (without a char id)
inline constexpr int8_t MOB_DIE = -12;        // messages::MobDie
inline constexpr int8_t MOB_RESPAWN = -13;    // messages::MobRespawn
inline constexpr int8_t MOB_DROP_EFFECT = 74;  // ground id, template id, x, y (shorts)
inline constexpr int8_t MOB_DISABLE = 81;     // flag (bool)
inline constexpr int8_t MOB_DONT_MOVE = 82;   // flag (bool)
inline constexpr int8_t MOB_FIRE = 85;        // flag (bool)
inline constexpr int8_t MOB_ICE = 86;         // flag (bool)
inline constexpr int8_t MOB_WIND = 87;        // flag (bool)
inline constexpr int8_t MOB_MAX_HP = -84;     // value (int)
inline constexpr int8_t MOB_LEVEL_BOSS = -75;  // boss level (byte)
inline constexpr int8_t MOB_ME_ATTACK = 83;   // char id, then the mob index
inline constexpr int8_t MOB_HOLD = -112;      // sub (byte), monster id (byte); sub 1: short
inline constexpr int8_t MOB_EFFECT = -95;     // mob index, sub-action (byte), effect id (short)

// ---- items on the ground ---------------------------------------------------------------
inline constexpr int8_t ITEM_PLACED = 68;     // messages::GroundItemPlaced
inline constexpr int8_t ITEM_DROPPED_BY_CHAR = -14;  // char id; ground id, template id, x, y (shorts)
inline constexpr int8_t ITEM_DROPPED_BY_ME = -18;    // bag index (byte); ground id, x, y (shorts)
inline constexpr int8_t ITEM_PICKED_BY_CHAR = -19;  // messages::GroundItemTaken
inline constexpr int8_t ITEM_PICKED_BY_ME = -20;  // messages::GroundItemPicked
inline constexpr int8_t ITEM_REMOVED = -21;   // messages::GroundItemId

// ---- attacks ---------------------------------------------------------------------------
inline constexpr int8_t SKILL_ON_MOBS = -4;   // char id; skill index (ubyte); count (byte), mob
                                              // indexes (bytes); then up to 10 char ids
inline constexpr int8_t SKILL_USE = 54;       // messages::SkillOnMobs
inline constexpr int8_t SKILL_ON_CHARS = -60;  // messages::SkillOnChars
inline constexpr int8_t CHAR_INJURED = 56;    // messages::CharInjured
inline constexpr int8_t SKILL_NO_FOCUS = -45;  // char id, skill index (ubyte)
inline constexpr int8_t BOSS_SKILL = 51;      // boss id (int), skill (byte), x, y (shorts)
inline constexpr int8_t BOSS_EAT = 52;        // boss id (int), victim char id
inline constexpr int8_t BIG_BOSS_SHOWN = 101;   // boss id (int), x, y (shorts), HP (long*)
inline constexpr int8_t BIG_BOSS_ACTION = 102;  // boss id (int), action (byte), x, y (shorts)

// ---- the own character -----------------------------------------------------------------
inline constexpr int8_t OWN_STATS = -42;      // messages::OwnStats
inline constexpr int8_t ME_DIE = -17;         // messages::Death (without a char id)
inline constexpr int8_t ME_REVIVE = -16;      // empty
inline constexpr int8_t ME_EXP = -3;          // messages::PowerGain
inline constexpr int8_t ME_YEN = -2;          // amount (int)
inline constexpr int8_t ME_GOLD_YEN = -1;     // amount (int)
inline constexpr int8_t ME_GOLD = 95;         // amount (int)
inline constexpr int8_t MONEY = 6;            // gold (long), gems (int), locked gems (int)
inline constexpr int8_t KILL_COUNT = 19;      // count, maximum (ushorts)
inline constexpr int8_t OWN_MAX_STAMINA = -69;  // short
inline constexpr int8_t OWN_STAMINA = -68;      // short
inline constexpr int8_t OWN_NANGDONG = -97;     // int
inline constexpr int8_t OWN_RANK = -119;        // int
inline constexpr int8_t RESET_POINT = 46;     // return x, y (shorts)
inline constexpr int8_t TEXT_TIME = 65;       // id (byte), text, seconds (short)
inline constexpr int8_t ITEM_TIME = -106;     // icon (short), seconds (short)
inline constexpr int8_t POWER_INFO = -115;    // text, power (long), maximum power (long)
inline constexpr int8_t SKILL_KEYS = -113;    // messages::SkillKeys (ten)
inline constexpr int8_t OWN_OPTIONAL_VALUES = -94;  // ints while 4 bytes remain
inline constexpr int8_t SHORT_AND_BYTE = -93;       // short, byte
inline constexpr int8_t OWN_VALUES_BY_INDEX = 97;   // count (byte); each: index (byte), value (int)
inline constexpr int8_t LIST_UPDATE = -73;          // list id (byte), index (byte), value (int)
inline constexpr int8_t SHORT_BYTE_PAIRS = -77;     // (short, byte) pairs while 3 bytes remain
inline constexpr int8_t EVENT_PERCENT = -117;       // percent (byte)

// ---- inventory, shop, pets -------------------------------------------------------------
inline constexpr int8_t BAG = -36;    // messages::BagUpdate
inline constexpr int8_t BODY = -37;   // 0 (byte), head (short), count (ubyte), messages::ItemRecord each
inline constexpr int8_t BOX = -35;    // action (byte); 0: as BAG; 1: mode (byte); 2: as BAG
inline constexpr int8_t SHOP = -44;   // type (byte), tab count (ubyte); each tab: name (text),
                                      // count (ubyte); each item: template id (short, -1 empty),
                                      // price fields by type, option count (ubyte), options,
                                      // new (byte), parts shown (byte); 1: head, body, leg, bag (shorts)
inline constexpr int8_t PET = -107;   // kind (byte); 2: the pet record (head, items, values, skills)
inline constexpr int8_t PET2 = 3;     // messages::SecondPet
inline constexpr int8_t PET_BASE = -109;  // HP, MP, damage (long*); defence, critical (ints)
inline constexpr int8_t OTHER_PLAYER_ITEM = 90;  // char id, messages::ItemRecord
inline constexpr int8_t ITEM_OPTION_DETAILS = 100;  // template id (short); option count (ubyte), options
inline constexpr int8_t SALE_REQUEST = 7;     // kind (byte), bag index (short), price (int), text
inline constexpr int8_t ITEM_REQUEST = -43;   // text, template id (short)
inline constexpr int8_t COMBINATION = -81;    // messages::Combination
inline constexpr int8_t TRADE = -86;          // action (byte); 0, 1: char id; 2: index (byte);
                                              // 6: gold (int), count (byte), items (template id
                                              // (short), quantity (int), option count (ubyte), options)
inline constexpr int8_t TRADE_ACCEPTED = 39;  // empty
inline constexpr int8_t CONSIGNMENT = -100;   // messages::ConsignPage
inline constexpr int8_t LUCKY_ROUND = -127;   // count (byte), item template ids (shorts)
inline constexpr int8_t LUCKY_NUMBER = -126;  // winning number (int); count (byte), ints
inline constexpr int8_t MAGIC_TREE = -34;     // messages::MagicTree
inline constexpr int8_t RADAR = 127;          // messages::Radar

// ---- menus, dialogs, information -------------------------------------------------------
inline constexpr int8_t SERVER_MENU = 33;     // messages::ServerMenu
inline constexpr int8_t ONE_ENTRY_MENU = 57;  // caption (text)
inline constexpr int8_t MENU_NO_CLOSE = 27;   // messages::ValueMenu
inline constexpr int8_t NPC_DIALOG = 32;      // messages::NpcDialog
inline constexpr int8_t NPC_CHAT = 38;        // NPC id (short), text; when not on the map: avatar (short)
inline constexpr int8_t NPC_LONG_MESSAGE = -70;  // avatar (short), text, kind (byte); kind 1: two texts
inline constexpr int8_t INPUT_DIALOG = 88;    // title (text), id (short)
inline constexpr int8_t FREE_INPUT = -125;    // title; count (byte); each: caption (text), type (byte)
inline constexpr int8_t YES_NO_DIALOG = -98;  // text, then the two captions
inline constexpr int8_t CLOSE_DIALOG = -88;   // empty
inline constexpr int8_t INFO = -25;           // text on the information line
inline constexpr int8_t INFO_LINE = 94;       // text on the information line
inline constexpr int8_t MESSAGE_LOG = 92;     // name, text; unless the name is empty: char id,
                                              // head, head icon, body, bag, leg (shorts), flag, tick (bytes)
inline constexpr int8_t VIP_CHAT = 93;        // text
inline constexpr int8_t PLAYER_INFO = -79;    // messages::PlayerInfo
inline constexpr int8_t LEVEL_CAPTIONS = -41;  // count (byte), texts
inline constexpr int8_t TASK_INFO = 40;       // task id (short), step (byte), name, details (texts),
                                              // count (byte); each: text, byte, map id (short),
                                              // text; count (short), shorts
inline constexpr int8_t TASK_NEXT = 41;       // empty
inline constexpr int8_t TASK_PROGRESS = 43;   // count, x, y (shorts)
inline constexpr int8_t TASK_ORDERS = 96;     // count (byte), texts
inline constexpr int8_t GAME_INFO = 50;       // count (byte); each: title, content (texts)
inline constexpr int8_t INSTANCE_INFO = 20;   // kind (byte), name (text), seconds (short); count (byte), shorts
inline constexpr int8_t OPTIONS = 24;         // count (byte); each: option id, value (bytes)
inline constexpr int8_t RESET_BUTTONS = 47;   // empty
inline constexpr int8_t ONE_BYTE = 69;        // byte
inline constexpr int8_t INTRINSICS = 112;     // messages::IntrinsicList
inline constexpr int8_t ANTI_BOT = -85;       // sub-command (byte), then antiBot:: below
inline constexpr int8_t PVP = -59;            // action (byte), char id, text
inline constexpr int8_t PK_FLAGS = -103;      // action (byte); 0: count (byte), each flag id (byte),
                                              // icon (short); 1: char id, flag (byte); 2: empty
inline constexpr int8_t IGNORED_BYTE_A = -116;   // one byte, read and ignored
inline constexpr int8_t IGNORED_BYTE_B = -89;    // one byte, read and ignored
inline constexpr int8_t IGNORED_TEXT_AND_BYTE = 114;  // text, byte, read and ignored

// ---- clan and friends (server-defined layouts) -----------------------------------------
inline constexpr int8_t CLAN_INFO = -53;           // messages::ClanInfo
inline constexpr int8_t CLAN_MEMBER_CHANGE = -52;  // messages::ClanMemberChange
inline constexpr int8_t CLAN_MESSAGES = -51;       // messages::ClanMessages
inline constexpr int8_t CLAN_MEMBERS = -50;        // messages::ClanMembers
inline constexpr int8_t CLAN_SEARCH = -47;         // messages::ClanSearch
inline constexpr int8_t CLAN_ACTION = -46;         // messages::ClanAction
inline constexpr int8_t CLAN_INVITE = -57;         // messages::ClanInvite
inline constexpr int8_t CLAN_IMAGES = -62;         // messages::ClanImageList
inline constexpr int8_t CLAN_IMAGE_PARTS = -63;    // messages::ClanImageParts
inline constexpr int8_t FRIENDS = -80;             // messages::PlayerListChange
inline constexpr int8_t ENEMIES = -99;             // messages::PlayerListChange
inline constexpr int8_t ACHIEVEMENTS = -76;        // messages::Achievements
inline constexpr int8_t RANKING = -96;             // messages::Ranking

namespace notMap {
inline constexpr int8_t DATA_VERSIONS = 4;     // messages::DataVersions
inline constexpr int8_t MAP_TEMPLATES = 6;     // messages::MapTemplates
inline constexpr int8_t SKILL_TEMPLATES = 7;   // messages::SkillTemplates
inline constexpr int8_t ITEM_DATA = 8;         // messages::ItemData
inline constexpr int8_t TRACE_A = 9;           // nothing (a trace only)
inline constexpr int8_t MAP_GRID = 10;         // messages::MapGridAnswer: the answer to toServer MAP_GRID
inline constexpr int8_t TRACE_B = 12;          // nothing (a trace only)
inline constexpr int8_t OPEN_TOP_UP = 16;      // empty
inline constexpr int8_t CLEAR_TASK = 17;       // empty
inline constexpr int8_t NUMBER_INPUT = 18;     // title (text), id (short)
inline constexpr int8_t OWN_BYTE_WITH_INFO = 20;  // value (byte), text
inline constexpr int8_t INFO_AND_RESET_BUTTONS = 35;  // text
inline constexpr int8_t ONE_BYTE = 36;         // byte
}  // namespace notMap

namespace antiBot {
inline constexpr int8_t NEW_QUESTION = 0;  // messages::AntiBotQuestion
inline constexpr int8_t LUNGE = 1;         // empty: the question's monster lunges
inline constexpr int8_t OVER = 2;          // empty: answered, the monster bursts
}  // namespace antiBot

namespace notLogin {
inline constexpr int8_t SERVER_LIST = 2;  // messages::ServerList
inline constexpr int8_t PONG = 9;         // empty: the answer to toServer PING
}  // namespace notLogin

namespace subCommand {
inline constexpr int8_t OWN_CHARACTER = 0;   // messages::OwnCharacter
inline constexpr int8_t OWN_CLASS = 1;       // class (byte), potential (long)
inline constexpr int8_t OWN_SKILLS = 2;      // count (byte), skill ids (shorts)
inline constexpr int8_t OWN_MONEY = 4;       // gold (long), gems (int), HP, MP (long*), locked gems (int)
inline constexpr int8_t OWN_HP = 5;           // messages::OwnValue
inline constexpr int8_t OWN_MP = 6;           // messages::OwnValue
inline constexpr int8_t CHAR_FULL_INFO = 7;  // messages::CharacterRefresh
inline constexpr int8_t CHAR_SPEED = 8;      // char id; speed (byte)
inline constexpr int8_t CHAR_HP = 9;          // messages::CharHp
inline constexpr int8_t CHAR_WEAPON = 10;    // char id; HP, full HP (long*); HP buff, MP buff,
                                             // part (shorts)
inline constexpr int8_t CHAR_BODY = 11;      // as CHAR_WEAPON
inline constexpr int8_t CHAR_LEG = 12;       // as CHAR_WEAPON
inline constexpr int8_t CHAR_VALUES = 13;    // char id; HP, full HP (long*); HP buff, MP buff (shorts)
inline constexpr int8_t CHAR_HIT = 14;       // char id; HP (long*); kind (byte); full HP (long*)
inline constexpr int8_t CHAR_HP_POS = 15;    // char id; HP, full HP (long*); x, y (shorts)
inline constexpr int8_t BOX_SORT = 19;       // empty
inline constexpr int8_t BOX_GOLD = 21;       // amount (int)
inline constexpr int8_t SKILL_LEARNT = 23;   // skill id (short)
inline constexpr int8_t CHAR_PK_TYPE = 35;    // messages::CharPkType
inline constexpr int8_t SKILL_KEYS_BY_NAME = 61;  // messages::NamedSkillKeys
inline constexpr int8_t SKILL_UPDATE = 62;   // skill id (short), cool-down (int, ms), mana use (int)
inline constexpr int8_t PLAYER_MENU = 63;     // messages::PlayerMenu
}  // namespace subCommand

}  // namespace toClient

namespace toServer {

// ---- login and start-up ----------------------------------------------------------------
inline constexpr int8_t GUEST_LOGIN = -101;    // messages::GuestLogin
inline constexpr int8_t FINISH_UPDATE = -38;   // empty: data update done; or char id: play it
inline constexpr int8_t UPDATE_DATA = -87;     // empty: send the game data
inline constexpr int8_t RESOURCE = -74;        // action (byte); 2: count (short), indexes (shorts)
inline constexpr int8_t CHECK_CONTROLLER = -120;  // empty
inline constexpr int8_t CHECK_MAP = -121;         // empty
inline constexpr int8_t ANDROID_PACK = 126;    // package text
inline constexpr int8_t SERVER_DATA = -110;    // action (byte), id (int), length (short), bytes
inline constexpr int8_t IMAGE_SOURCE = -111;   // count (short), names (texts)
inline constexpr int8_t DELETE_ACCOUNT = 69;   // empty

// ---- moving and maps -------------------------------------------------------------------
inline constexpr int8_t CHAR_MOVE = -7;        // messages::MoveRequest
inline constexpr int8_t CHANGE_MAP = -23;      // empty: through the exit at the own position
inline constexpr int8_t CHANGE_ZONE = 21;      // zone (byte; -1 any other)
inline constexpr int8_t OPEN_ZONE_LIST = 29;   // empty
inline constexpr int8_t MAP_SELECT = -91;      // entry of the map transport list (byte)
inline constexpr int8_t FINISH_LOAD_MAP = -39;  // empty: the map is loaded
inline constexpr int8_t MAP_OFFLINE = -33;     // empty
inline constexpr int8_t TRANSPORT_NOW = -105;  // empty
inline constexpr int8_t GOTO_PLAYER = 18;      // char id
inline constexpr int8_t MOVE_CHECK = -78;      // seconds (int)

// ---- fighting --------------------------------------------------------------------------
// The four attacks: messages::AttackRequest.
inline constexpr int8_t ATTACK_MOBS_AND_CHARS = -4;  // count (byte), mob ids (bytes), char ids
                                                     // (ints, no count), direction (byte)
inline constexpr int8_t ATTACK_MOBS_AND_CHARS_2 = 67;  // as ATTACK_MOBS_AND_CHARS
inline constexpr int8_t ATTACK_MOBS = 54;      // each mob: id (byte), or -1 and id (int) for a
                                               // player's monster; then direction (byte)
inline constexpr int8_t ATTACK_CHARS = -60;    // char ids (ints, no count), direction (byte)
inline constexpr int8_t SELECT_SKILL = 34;     // skill template id (short)
inline constexpr int8_t SKILL_NO_FOCUS = -45;  // status (byte); or 20, template (byte), own x, own y
                                               // (shorts), direction (byte), x, y (shorts)
inline constexpr int8_t SPECIAL_SKILL = 112;   // index (byte)
inline constexpr int8_t RETURN_TOWN = -15;     // empty
inline constexpr int8_t WAKE_UP = -16;         // empty
inline constexpr int8_t PVP = -59;             // action, type (bytes), char id
inline constexpr int8_t CHALLENGE = -118;      // char id
inline constexpr int8_t ANTI_BOT_ANSWER = -85;  // messages::AntiBotAnswer

// ---- items -----------------------------------------------------------------------------
inline constexpr int8_t USE_ITEM = -43;       // messages::UseItem
inline constexpr int8_t PICK_ITEM = -20;      // messages::GroundItemId
inline constexpr int8_t BUY_ITEM = 6;          // type (byte), id (short), quantity (short)
inline constexpr int8_t SALE_ITEM = 7;         // action, type (bytes), id (short)
inline constexpr int8_t GET_ITEM = -40;        // type, id (bytes)
inline constexpr int8_t COMBINE = -81;         // action (byte); 1: count (byte), bag indexes (bytes)
inline constexpr int8_t CRYSTAL_COLLECT_LOCK = 13;  // bag indexes (bytes)
inline constexpr int8_t TRADE = -86;           // action (byte); 0, 1: char id; 2: index (byte),
                                               // amount (int); 4: index (byte)
inline constexpr int8_t ACCEPT_TRADE_INVITE = 37;  // char id
inline constexpr int8_t CANCEL_TRADE_INVITE = 50;  // empty
inline constexpr int8_t CONSIGN = -100;        // action (byte), then by action (see Service::kigui)
inline constexpr int8_t LOCK_INVENTORY = -104;  // code (int)
inline constexpr int8_t MAGIC_TREE = -34;      // action (byte)
inline constexpr int8_t PEAN = -114;           // empty
inline constexpr int8_t CRACK_BALL = -127;     // type, amount (bytes)
inline constexpr int8_t RADAR = 127;           // index (byte), id (short)

// ---- NPCs and menus --------------------------------------------------------------------
inline constexpr int8_t OPEN_MENU = 33;        // NPC id (short)
inline constexpr int8_t CONFIRM_MENU = 32;     // messages::MenuChoice
inline constexpr int8_t MENU = 22;            // messages::MenuRequest
inline constexpr int8_t MENU_ID = 27;          // value (short)
inline constexpr int8_t TEXT_BOX = 88;         // id (short), text
inline constexpr int8_t CLIENT_INPUT = -125;   // count (byte), texts

// ---- chat, players, clan ---------------------------------------------------------------
inline constexpr int8_t CHAT = 44;             // text
inline constexpr int8_t CHAT_PLAYER = -72;     // char id, text
inline constexpr int8_t CHAT_GLOBAL = -71;     // text
inline constexpr int8_t CHAR_INFO = 42;        // nine texts
inline constexpr int8_t PLAYER_INFO = -79;     // char id
inline constexpr int8_t FRIEND = -80;          // action (byte), char id
inline constexpr int8_t ADD_FRIEND = 53;       // name (text)
inline constexpr int8_t ENEMY = -99;           // action (byte), char id
inline constexpr int8_t PARTY_ACCEPT = 76;     // char id
inline constexpr int8_t PARTY_CANCEL = 77;     // char id
inline constexpr int8_t ACCEPT_PARTY_PLEASE = 17;  // text
inline constexpr int8_t FUSION = 125;          // type (byte)
inline constexpr int8_t CLAN = -46;            // action, id (bytes), text
inline constexpr int8_t CLAN_INVITE = -57;     // action (byte), clan id, code, char id (ints)
inline constexpr int8_t CLAN_MESSAGE = -51;    // type (byte), clan id (int), text
inline constexpr int8_t CLAN_MEMBERS = -50;    // clan id (int)
inline constexpr int8_t JOIN_CLAN = -49;       // id (int), action (byte)
inline constexpr int8_t SEARCH_CLAN = -47;     // text
inline constexpr int8_t CLAN_ROLE = -56;       // char id, role (byte)
inline constexpr int8_t LEAVE_CLAN = -55;      // empty
inline constexpr int8_t CLAN_DONATE = -54;     // id (int)
inline constexpr int8_t CLAN_IMAGE = -62;      // id (byte)
inline constexpr int8_t BAG_IMAGE = -63;       // id (byte)
inline constexpr int8_t FLAG = -103;           // action, flag type (bytes)
inline constexpr int8_t TOP = -96;             // name (text), selected (byte)
inline constexpr int8_t ACHIEVEMENT = -76;     // index (byte)

// ---- pets, pictures, interface ---------------------------------------------------------
inline constexpr int8_t PET_INFO = -107;       // empty
inline constexpr int8_t PET2 = 3;              // messages::SecondPetRequest
inline constexpr int8_t PET_STATUS = -108;     // status (byte)
inline constexpr int8_t IMAGE_BY_NAME = 66;    // name (text)
inline constexpr int8_t MOB_TEMPLATE = 11;     // template id (byte)
inline constexpr int8_t ICON = -67;            // icon id (int)
inline constexpr int8_t EFFECT_DATA = -66;     // effect id (short)
inline constexpr int8_t BG_TEMPLATE = -32;     // item id (short)
inline constexpr int8_t UPDATE_CAPTION = -41;  // gender (byte)
inline constexpr int8_t SKILL_KEYS = -113;    // messages::SkillKeys (eleven)

namespace notLogin {
inline constexpr int8_t LOGIN = 0;        // messages::LoginRequest
inline constexpr int8_t REGISTER = 1;     // messages::RegisterRequest
inline constexpr int8_t CLIENT_TYPE = 2;  // type, zoom (bytes), false (bool), width, height (ints),
                                          // qwerty, touch (bools), platform "|" version (text),
                                          // length (short) and bytes of the "/info" file
inline constexpr int8_t PING = 9;         // empty
}  // namespace notLogin

namespace notMap {
inline constexpr int8_t CREATE_CHAR = 2;      // messages::CreateCharacter
inline constexpr int8_t MAP_TEMPLATES = 6;    // empty
inline constexpr int8_t SKILL_TEMPLATES = 7;  // empty
inline constexpr int8_t ITEM_DATA = 8;        // empty
inline constexpr int8_t MAP_GRID = 10;        // map id (byte)
inline constexpr int8_t CLIENT_OK = 13;       // empty: the client's data is current
inline constexpr int8_t CARD = 16;            // card number, code (texts)
inline constexpr int8_t CHANGE_NAME = 18;     // id (int), name (text)
inline constexpr int8_t PROTECT_ON = 37;      // code (int)
inline constexpr int8_t PROTECT_OPEN = 39;    // code (int)
inline constexpr int8_t PROTECT_CLEAR = 41;   // code (int)
}  // namespace notMap

namespace subCommand {
inline constexpr int8_t UP_POTENTIAL = 16;       // kind (byte), amount (short)
inline constexpr int8_t UP_POTENTIAL_PET = 18;   // kind (byte), amount (short)
inline constexpr int8_t UP_POTENTIAL_PET2 = 19;  // kind (byte), amount (short)
inline constexpr int8_t PLAYER_MENU = 63;        // char id
inline constexpr int8_t PLAYER_MENU_ACTION = 64;  // messages::PlayerMenuAction
}  // namespace subCommand

}  // namespace toServer

}  // namespace kvo::cmd
