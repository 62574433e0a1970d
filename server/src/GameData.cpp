/*
 * Encodes the game's tables, templates, tile sets and music into ready payloads once, in the
 * constructor; afterwards they are only read through the getters. Most payloads carry a version
 * byte hashed from their own content, so equal content gives the same version on every start.
 * Encoding comes first with 0 in the version's place, then the hash, then the byte is patched in.
 * With only 126 values, two different contents can share a version.
 */
#include "GameData.h"

#include "wire/Commands.h"
#include "wire/messages/GameDataParts.h"
#include "wire/messages/Resources.h"
#include "world/formats/SoundSynth.h"

namespace kvo::server {

namespace {

using namespace formats;
namespace notMap = cmd::toClient::notMap;

// A version 1 to 126 from the bytes that follow the version byte at versionAt.
int8_t versionOf(const ByteArray& payload, size_t versionAt) {
  uint32_t h = 2166136261u;
  // Hashing starts after the version byte, so the result does not depend on what that byte holds.
  // The cast keeps a negative byte from sign-extending into the upper bits of h; the
  // multiplication wraps modulo 2^32.
  for (size_t i = versionAt + 1; i < payload.size(); ++i) h = (h ^ static_cast<uint8_t>(payload[i])) * 16777619u;
  return static_cast<int8_t>(1 + h % 126);
}

// The payload with its version byte (at versionAt) set from the bytes after it.
ByteArray versioned(ByteArray payload, size_t versionAt, int8_t& version) {
  version = versionOf(payload, versionAt);
  payload[versionAt] = version;
  return payload;
}

// A resource version 1 to INT32_MAX from every track's name and bytes.
int32_t resourceVersionOf(const std::vector<SoundFile>& tracks) {
  uint32_t h = 2166136261u;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
  for (const auto& [name, bytes] : tracks) {
    for (char c : name) mix(static_cast<uint8_t>(c));
    for (uint8_t b : bytes) mix(b);
  }
  // The remainder is at most 0x7FFFFFFD, so the sum is never 0 and stays positive as an int32_t.
  return static_cast<int32_t>(1 + h % 0x7FFFFFFEu);
}

ByteArray block(const Bytes& bytes) { return ByteArray(bytes.begin(), bytes.end()); }

// Templates are split at itemRangeFirst, which must lie within 0 and items.size(): with 5 items
// and a first of 3, KIND_TEMPLATES takes 0 to 2 and KIND_RANGE 3 and 4. A kind not tested for gets
// the head table.
messages::ItemData itemPart(const GameContent& c, int8_t kind) {
  messages::ItemData part;
  part.kind = kind;
  const auto first = static_cast<size_t>(c.itemRangeFirst);
  if (kind == messages::ItemData::KIND_OPTIONS) {
    part.options = c.itemOptions;
  } else if (kind == messages::ItemData::KIND_TEMPLATES) {
    part.templates.assign(c.items.begin(), c.items.begin() + static_cast<long>(first));
  } else if (kind == messages::ItemData::KIND_RANGE) {
    part.first = static_cast<int16_t>(first);
    part.templates.assign(c.items.begin() + static_cast<long>(first), c.items.end());
  } else {
    part.head2Fr = c.headTable;
  }
  return part;
}

}  // namespace

GameData::GameData(const WorldData& world, const GameContent& c) {
  const auto& t = c.tables;
  const messages::GameDataBlocks blocks{0,
                                        block(encodeDarts(t.darts)),
                                        block(encodeArrows(t.arrows)),
                                        block(encodeEffects(t.effects)),
                                        block(encodeImages(t.images)),
                                        block(encodeParts(t.parts)),
                                        block(encodeSkillPaints(t.skillPaints))};
  gameData_ = versioned(messages::encode(blocks), 0, vsData_);
  // The sub-command takes byte 0 here, which puts the version at 1.
  mapTemplates_ = versioned(messages::encodeSub(notMap::MAP_TEMPLATES, messages::MapTemplates{0, world.names(), c.npcTemplates, c.mobTemplates}), 1, vsMap_);
  skills_ = versioned(messages::encodeSub(notMap::SKILL_TEMPLATES, messages::SkillTemplates{0, c.skillOptions, c.classes}), 1,
                      vsSkill_);

  // One version for the four item parts: derived from all of them together.
  using messages::ItemData;
  for (int8_t kind : {ItemData::KIND_OPTIONS, ItemData::KIND_TEMPLATES, ItemData::KIND_HEAD_2FR, ItemData::KIND_RANGE})
    items_.push_back(messages::encodeSub(notMap::ITEM_DATA, itemPart(c, kind)));
  ByteArray all;
  // Skips each part's sub-command and version byte.
  for (const auto& part : items_) all.insert(all.end(), part.begin() + 2, part.end());
  // Fills the version's place, which versionOf skips; without it the first real byte would go
  // unhashed.
  all.insert(all.begin(), 0);
  vsItem_ = versionOf(all, 0);
  for (auto& part : items_) part[1] = vsItem_;

  const auto sets = encodeTileSets(WorldData::tileSets());
  tileSets_.assign(sets.begin(), sets.end());

  const auto tracks = musicTracks();
  resourceVersion_ = resourceVersionOf(tracks);
  for (const auto& [name, bytes] : tracks)
    musicFiles_.push_back(messages::encodeSub(messages::resource::MUSIC, messages::MusicFile{name, ByteArray(bytes.begin(), bytes.end())}));
}

}  // namespace kvo::server
