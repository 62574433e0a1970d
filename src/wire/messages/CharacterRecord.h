#pragma once
// A character as other players see it: the character record, and the two messages that
// carry it (-5, a character enters the map; -30/7, the full refresh of one).
#include <cstdint>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

// template id (byte), timeStart (int), timeLenght (int), param (short).
struct EffectEntry {
  int8_t templateId = 0;
  int32_t timeStart = 0, timeLenght = 0;
  int16_t param = 0;
  bool operator==(const EffectEntry&) const = default;
};

// clevel (byte), isInvisiblez (bool), cTypePk, nClass, cgender (bytes), head (short), cName
// (text), cHP, cHPFull (long*), body, leg (shorts), bag (ubyte), a byte of no meaning, cx,
// cy, eff5BuffHp, eff5BuffMp (shorts), effects (byte count).
struct CharacterRecord {
  int8_t clevel = 0;
  bool isInvisiblez = false;
  int8_t cTypePk = 0, nClass = 0, cgender = 0;
  int16_t head = 0;
  std::string cName;
  int64_t cHP = 0, cHPFull = 0;
  int16_t body = 0, leg = 0;
  uint8_t bag = 0;
  int16_t cx = 0, cy = 0;
  int16_t eff5BuffHp = 0, eff5BuffMp = 0;
  std::vector<EffectEntry> effects;

  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const CharacterRecord&) const = default;
};

// -5: char id, clan id (int; -100 a giant, -2 a copy), the record, arrival (byte),
// transformation (byte), mount (short, -1 none), flag (byte), fused (byte), aura (short),
// set-item effect (byte), hat (short), then green tick (byte) only when present.
struct CharacterEnter {
  static constexpr int32_t NO_CLAN = -1;
  int32_t charId = 0, clanId = NO_CLAN;
  CharacterRecord record;
  int8_t arrival = 0, transformation = 0;
  int16_t mount = -1;
  int8_t flag = 0, fused = 0;
  int16_t aura = -1;
  int8_t setItemEffect = -1;
  int16_t hat = -1;
  bool hasGreenTick = true;  // false: the byte is left out, as older servers send it
  int8_t greenTick = 0;

  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const CharacterEnter&) const = default;
};

// -30/7 after its sub-command byte: char id, clan id (int), the record, aura (short),
// set-item effect (byte), hat (short).
struct CharacterRefresh {
  int32_t charId = 0, clanId = CharacterEnter::NO_CLAN;
  CharacterRecord record;
  int16_t aura = -1;
  int8_t setItemEffect = -1;
  int16_t hat = -1;

  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const CharacterRefresh&) const = default;
};

}  // namespace kvo::messages
