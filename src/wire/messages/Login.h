#pragma once
// Login and start-up: the requests the server reads before a character is on a map, and the
// answers it gives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

// -29/0 after its sub-command byte: user, pass, version (texts), type (byte: 1 a guest).
// The type is read only when present.
struct LoginRequest {
  std::string user, pass, version;
  int8_t type = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const LoginRequest&) const = default;
};

// -29/1 after its sub-command byte: user, pass (texts); when a guest account is upgraded,
// also its name and a one-character text in place of its password.
struct RegisterRequest {
  std::string user, pass;
  std::optional<std::string> guestName;
  std::string guestPass;  // sent only with guestName
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const RegisterRequest&) const = default;
};

// -101 to the server: the stored guest name (text, empty for a new player), the byte 1.
struct GuestLogin {
  std::string name;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const GuestLogin&) const = default;
};

// 1: ok (bool); refused: the reason (text).
struct LoginAnswer {
  bool ok = false;
  std::string reason;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const LoginAnswer&) const = default;
};

// -28/4 after its sub-command byte: vsData, vsMap, vsSkill, vsItem (bytes), then the account
// flag (byte; 1: a guest, the client forgets its saved account).
struct DataVersions {
  int8_t vsData = 0, vsMap = 0, vsSkill = 0, vsItem = 0;
  bool guest = false;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const DataVersions&) const = default;
};

// 0: count (byte); each: playerID (int), name (text), head, body, leg (shorts), power (long).
struct CharacterSummary {
  int32_t playerID = 0;
  std::string name;
  int16_t head = 0, body = 0, leg = 0;
  int64_t power = 0;
  bool operator==(const CharacterSummary&) const = default;
};
struct CharacterList {
  std::vector<CharacterSummary> characters;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const CharacterList&) const = default;
};

// -29/2 after its sub-command byte: the server list text, the top-up flag (byte, 1 on), the
// admin-link flag (byte; 1: the client must not replace its list again).
struct ServerList {
  std::string list;
  int8_t topUp = 0, adminLink = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ServerList&) const = default;
};

// -28/2 after its sub-command byte: name (text), gender (byte), hair (byte).
struct CreateCharacter {
  std::string name;
  int8_t gender = 0, hair = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const CreateCharacter&) const = default;
};

}  // namespace kvo::messages
