// Every message struct read from arbitrary bytes: the first input byte picks the struct (and
// the width of its long* fields), the rest is the payload. A read either ends with a
// StreamError or gives a value that writes out and reads back equal, so the reader never
// takes what its own writer could not say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "wire/messages/AntiBot.h"
#include "wire/messages/CharacterRecord.h"
#include "wire/messages/Companion.h"
#include "wire/Commands.h"
#include "wire/messages/Fight.h"
#include "wire/messages/GameDataParts.h"
#include "wire/messages/Items.h"
#include "wire/messages/ItemRecord.h"
#include "wire/messages/Login.h"
#include "wire/messages/MapInfo.h"
#include "wire/messages/OwnCharacter.h"
#include "wire/messages/Play.h"
#include "wire/messages/ServerDefined.h"
#include "wire/messages/Shop.h"

namespace {

using namespace kvo;
using namespace kvo::messages;

// Reads a T from the payload, encodes it, decodes that encoding and compares the two values. The
// same args go to all three calls, because they select the layout: a width or flag that differed
// between them would compare two different formats. The comparison is between values, not bytes,
// so payload bytes left over after the first read are not looked at. T needs a default
// constructor, a read taking these args, and an operator==.
template <typename T, typename... Args>
void roundTrip(const ByteArray& payload, Args... args) {
  myReader r(payload);
  T value;
  // Only this first read may fail. The encode and decode below stay outside the try, so an
  // exception from either one escapes and ends the run as a failure instead of passing for a
  // refused payload.
  try {
    value.read(r, args...);
  } catch (const StreamError&) {
    // A refused payload is a normal outcome, and the partly filled value is dropped without being
    // compared.
    return;
  }
  if (!(decodeWhole<T>(encode(value, args...), args...) == value)) std::abort();
}

using Check = std::function<void(const ByteArray&, LongWidth)>;

// An entry's position is its selector, so inserting or reordering entries changes which struct an
// existing input reaches; appending also shifts inputs whose first byte is at or above the old
// count. Entries that ignore the width run the same check for either value. Some use it as a plain
// two-way switch for another parameter, as Death and SkillKeys do, while SkillOnChars and
// AttackRequest get one entry per variant instead.
const Check checks[] = {
    [](const ByteArray& p, LongWidth w) { roundTrip<MapEntry>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<MapGridAnswer>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<CharacterEnter>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<CharacterRefresh>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<OwnStats>(p, w); },
    [](const ByteArray& p, LongWidth) { roundTrip<OwnCharacter>(p); },
    [](const ByteArray& p, LongWidth w) {
      // No long width is passed here; the bit chooses how the option count is read. First byte 6
      // gives Unsigned and 68 gives Signed, both landing on this entry.
      roundTrip<ItemRecord>(p, w == LongWidth::Four ? OptionCount::Signed : OptionCount::Unsigned);
    },
    [](const ByteArray& p, LongWidth) { roundTrip<GameDataBlocks>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<MapTemplates>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<SkillTemplates>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ItemData>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<LoginRequest>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<RegisterRequest>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<CharacterList>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<NpcDialog>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<MapTransportList>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ZoneList>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<MoveRequest>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ClanInfo>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ConsignPage>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<MagicTree>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ShopPanel>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<BuyRequest>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ItemTime>(p); },
    [](const ByteArray& p, LongWidth w) { roundTrip<MobHit>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<MobAttack>(p, w, w == LongWidth::Four); },
    [](const ByteArray& p, LongWidth w) { roundTrip<MobDie>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<MobRespawn>(p, w); },
    [](const ByteArray& p, LongWidth) { roundTrip<SkillOnMobs>(p); },
    [](const ByteArray& p, LongWidth w) { roundTrip<SkillOnChars>(p, w, false); },
    [](const ByteArray& p, LongWidth w) { roundTrip<SkillOnChars>(p, w, true); },
    [](const ByteArray& p, LongWidth w) { roundTrip<CharInjured>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<Death>(p, w == LongWidth::Four); },
    [](const ByteArray& p, LongWidth) { roundTrip<Revival>(p); },
    [](const ByteArray& p, LongWidth w) { roundTrip<PowerGain>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<CharHp>(p, w); },
    [](const ByteArray& p, LongWidth) { roundTrip<CharPkType>(p); },
    [](const ByteArray& p, LongWidth w) { roundTrip<SkillKeys>(p, w == LongWidth::Four ? SkillKeys::FROM_SERVER : SkillKeys::FROM_CLIENT); },
    [](const ByteArray& p, LongWidth) { roundTrip<NamedSkillKeys>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<AttackRequest>(p, cmd::toServer::ATTACK_MOBS); },
    [](const ByteArray& p, LongWidth) { roundTrip<AttackRequest>(p, cmd::toServer::ATTACK_MOBS_AND_CHARS); },
    [](const ByteArray& p, LongWidth) { roundTrip<AttackRequest>(p, cmd::toServer::ATTACK_CHARS); },
    [](const ByteArray& p, LongWidth) { roundTrip<GroundItemPlaced>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<GroundItemPicked>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<BagUpdate>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<UseItem>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ServerMenu>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<ValueMenu>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<PlayerMenu>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<PlayerInfo>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<AntiBotQuestion>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<AntiBotAnswer>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<MessageLogLine>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<PrivateChat>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<FriendRequest>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<TaskInfo>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<TaskProgress>(p); },
    [](const ByteArray& p, LongWidth w) { roundTrip<PetRecord>(p, w, DefenceWidth::Short); },
    [](const ByteArray& p, LongWidth w) { roundTrip<SecondPet>(p, w); },
    [](const ByteArray& p, LongWidth w) { roundTrip<PetBase>(p, w); },
    [](const ByteArray& p, LongWidth) { roundTrip<SecondPetRequest>(p); },
    [](const ByteArray& p, LongWidth) { roundTrip<IntrinsicList>(p); },
};

}  // namespace

// Splits the first byte into a table index (remainder) and a width (parity of the quotient), then
// runs that one check on the rest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte, and data + 1 would lie past its end.
  if (size < 1) return 0;
  // Taken from the table itself, so a new entry is picked up without another edit. One byte
  // reaches every entry in both widths only while there are at most 128 of them.
  constexpr size_t kinds = sizeof(checks) / sizeof(checks[0]);
  const Check& check = checks[data[0] % kinds];
  // With 62 entries, bytes 0 to 61 give Eight, 62 to 123 give Four, and the pattern repeats from
  // 124.
  const LongWidth width = (data[0] / kinds) % 2 ? LongWidth::Four : LongWidth::Eight;
  // A one-byte input passes an empty payload, so each struct's read can also be tried with nothing
  // to take.
  check(ByteArray(data + 1, data + size), width);
  return 0;
}
