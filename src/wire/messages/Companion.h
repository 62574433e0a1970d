#pragma once
// The companions' records and the intrinsic list.
//
// Pet record (-107 kind 2, 3 kind 2): head (short); body items (ubyte count, item records);
// HP, full HP, MP, full MP, full damage (long*); name, level text (texts); power, potential
// (longs); status (byte); stamina, maximum stamina (shorts); full critical (byte); full
// defence (short, an int for the second companion); skill count (byte) and per skill an id
// (short), -1 marking a locked slot followed by its description (text).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"
#include "wire/messages/ItemRecord.h"

namespace kvo::messages {

enum class DefenceWidth : uint8_t { Short, Int };

struct PetSkill {
  static constexpr int16_t LOCKED = -1;
  int16_t id = LOCKED;
  std::string lockedInfo;  // what opens a locked slot
  bool operator==(const PetSkill&) const = default;
};

struct PetRecord {
  int16_t head = 0;
  std::vector<ItemRecord> body;
  int64_t cHP = 0, cHPFull = 0, cMP = 0, cMPFull = 0, cDamFull = 0;
  std::string cName, currStrLevel;
  int64_t cPower = 0, cTiemNang = 0;
  int8_t petStatus = 0;
  int16_t cStamina = 0, cMaxStamina = 0;
  int8_t cCriticalFull = 0;
  int32_t cDefull = 0;
  std::vector<PetSkill> skills;

  void read(myReader& r, LongWidth width, DefenceWidth defence);
  void write(myWriter& w, LongWidth width, DefenceWidth defence) const;
  // What no server of ours sends: a negative amount, more HP, KI or stamina than their full
  // value. Empty when the record is sound.
  std::string absurdity() const;
  bool operator==(const PetRecord&) const = default;
};

// -109, and the tail of the second companion's record: base HP, MP, damage (long*); base
// defence, base critical (ints).
struct PetBase {
  int64_t cHPGoc = 0, cMPGoc = 0, cDamGoc = 0;
  int32_t cDefGoc = 0, cCriticalGoc = 0;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const PetBase&) const = default;
};

// 3 to the client: kind (byte): 0 no second companion, 1 one exists, 2 its record (defence
// as an int) and, only when bytes remain, its base values.
struct SecondPet {
  static constexpr int8_t NONE = 0, EXISTS = 1, RECORD = 2;
  int8_t kind = NONE;
  PetRecord record;
  std::optional<PetBase> base;
  void read(myReader& r, LongWidth width);
  void write(myWriter& w, LongWidth width) const;
  bool operator==(const SecondPet&) const = default;
};

// 3 to the server: 0 (byte) asks for the record; 1 and a status (bytes) sets the status
// (SecondPetStatus).
struct SecondPetRequest {
  static constexpr int8_t INFO = 0, STATUS = 1;
  int8_t action = INFO;
  int8_t status = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const SecondPetRequest&) const = default;
};
// The second companion's statuses: following its master, or in closed-door training.
inline constexpr int8_t PET2_FOLLOW = 0, PET2_CLOSED_DOOR = 1;

// The intrinsic master (an NPC on no map, whose menu answers anywhere): entry 0 of its menu
// shows the list, entry 2 asks whether to open a new intrinsic, and entry 0 of that question
// opens one.
inline constexpr int16_t INTRINSIC_MASTER = 5;
inline constexpr int8_t INTRINSIC_SHOW_LIST = 0, INTRINSIC_OPEN_NEW = 2, INTRINSIC_YES = 0;

// 112 to the client: the current intrinsic's text, then the choices (byte count, texts) in
// the form "Tăng sức đánh +5 đến 15%".
struct IntrinsicList {
  std::string current;
  std::vector<std::string> choices;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const IntrinsicList&) const = default;
};

}  // namespace kvo::messages
