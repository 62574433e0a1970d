#pragma once
// The own character: the complete record after choosing a character (-30/0) and the stats
// (-42).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wire/messages/Fields.h"
#include "wire/messages/ItemRecord.h"

namespace kvo::messages {

// -30/0 after its sub-command byte: charID (int), ctaskId, cgender (bytes), head (short),
// cName (text), cPk, cTypePk (bytes), cPower (long), eff5BuffHp, eff5BuffMp (shorts), nClass
// (byte), skill ids (byte count, shorts), xu (long), luongKhoa, luong (ints), body items
// (byte count), bag items and box items (byte counts, signed option counts), head-to-avatar
// pairs (short count, two shorts each), infoHead, infoBody, infoLeg (shorts), fused (byte),
// server time in seconds (int), new member (byte), aura (short), set-item effect (byte),
// hat (short).
struct OwnCharacter {
  int32_t charID = 0;
  int8_t ctaskId = 0, cgender = 0;
  int16_t head = 0;
  std::string cName;
  int8_t cPk = 0, cTypePk = 0;
  int64_t cPower = 0;
  int16_t eff5BuffHp = 0, eff5BuffMp = 0;
  int8_t nClass = 0;
  std::vector<int16_t> skills;
  int64_t xu = 0;
  int32_t luongKhoa = 0, luong = 0;
  std::vector<ItemRecord> body, bag, box;
  std::vector<std::pair<int16_t, int16_t>> headAvatars;
  int16_t infoHead = 0, infoBody = 0, infoLeg = 0;
  bool fused = false;
  int32_t serverSeconds = 0;
  bool newMember = false;
  int16_t aura = -1;
  int8_t setItemEffect = -1;
  int16_t hat = -1;

  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const OwnCharacter&) const = default;
};

// -42: cHPGoc, cMPGoc, cDamGoc, cHPFull, cMPFull, cHP, cMP (long*), cspeedGoc,
// hpFrom1000TiemNang, mpFrom1000TiemNang, damFrom1000TiemNang (bytes), cDamFull (long*),
// cDefull (int), cCriticalFull (byte), cTiemNang (long); then, while bytes remain:
// expForOneAdd (short, when 2 remain); then cDefGoc as an int and cCriticalGoc (byte) when 5
// remain, cDefGoc as a short and cCriticalGoc when 3 or 4 remain, cCriticalGoc alone when 1
// or 2 remain. The writer sends the optional fields that are set, in that order, cDefGoc
// as an int; it refuses a cDefGoc without expForOneAdd and cCriticalGoc, which would read
// back as other fields.
struct OwnStats {
  int64_t cHPGoc = 0, cMPGoc = 0, cDamGoc = 0, cHPFull = 0, cMPFull = 0, cHP = 0, cMP = 0;
  int8_t cspeedGoc = 0, hpFrom1000TiemNang = 0, mpFrom1000TiemNang = 0, damFrom1000TiemNang = 0;
  int64_t cDamFull = 0;
  int32_t cDefull = 0;
  int8_t cCriticalFull = 0;
  int64_t cTiemNang = 0;
  std::optional<int16_t> expForOneAdd;
  std::optional<int32_t> cDefGoc;
  std::optional<int8_t> cCriticalGoc;

  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const OwnStats&) const = default;
};

}  // namespace kvo::messages
