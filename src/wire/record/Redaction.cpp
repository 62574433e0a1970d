#include "wire/record/Redaction.h"

#include <string>

#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo::record {
namespace {

constexpr int8_t CMD_NOT_MAP = -28, CMD_NOT_LOGIN = -29, CMD_GUEST = -101, CMD_LOCK_INVENTORY = -104;
constexpr int8_t LOGIN = 0, REGISTER = 1, CARD = 16, PROTECT_ON = 37, PROTECT_OPEN = 39, PROTECT_CLEAR = 41;
constexpr int8_t GUEST_LOGIN_TYPE = 1;

// Copies fields from the payload to the redacted one; throws StreamError when the payload
// does not hold what its command says.
struct Rewriter {
  myReader in;
  myWriter out;

  explicit Rewriter(std::span<const int8_t> payload) : in(ByteArray(payload.begin(), payload.end())) {}
  void byte() { out.writeByte(in.readByte()); }
  void text() { out.writeUTF(in.readUTF()); }
  void secretText() { out.writeUTF(hidden(in.readUTF())); }
  static std::string_view hidden(const std::string& secret) {
    return secret.empty() ? std::string_view() : SECRET_MARKER;
  }
  void secretNumber() {
    in.readInt();
    out.writeInt(SECRET_NUMBER);
  }
  // Whatever follows the known fields is kept as it is.
  ByteArray rest() {
    ByteArray tail(in.buffer.begin() + in.posRead, in.buffer.end());
    out.write(tail);
    return out.getData().value_or(ByteArray());
  }
};

using Layout = void (*)(Rewriter&);

void login(Rewriter& r) {
  r.byte();
  const std::string user = r.in.readUTF();
  const std::string password = r.in.readUTF();
  const std::string version = r.in.readUTF();
  const int8_t type = r.in.readByte();
  r.out.writeUTF(type == GUEST_LOGIN_TYPE ? Rewriter::hidden(user) : std::string_view(user));
  r.out.writeUTF(Rewriter::hidden(password));
  r.out.writeUTF(version);
  r.out.writeByte(type);
}

void registration(Rewriter& r) {
  r.byte();
  r.text();
  r.secretText();
  if (r.in.available() == 0) return;
  r.secretText();  // the guest's name
  r.secretText();  // the guest's password
}

void subAndTwoSecretTexts(Rewriter& r) {
  r.byte();
  r.secretText();
  r.secretText();
}

void subAndSecretNumber(Rewriter& r) {
  r.byte();
  r.secretNumber();
}

void guestName(Rewriter& r) { r.secretText(); }

void lockCode(Rewriter& r) { r.secretNumber(); }

// The layout that carries secrets, or nothing for a payload without any.
Layout layoutFor(Direction direction, int8_t command, std::span<const int8_t> payload) {
  if (command == CMD_GUEST) return guestName;  // both ways: the name comes first
  if (direction != Direction::ToServer) return nullptr;
  if (command == CMD_LOCK_INVENTORY) return lockCode;
  if (payload.empty()) return nullptr;
  const int8_t sub = payload[0];
  if (command == CMD_NOT_LOGIN && sub == LOGIN) return login;
  if (command == CMD_NOT_LOGIN && sub == REGISTER) return registration;
  if (command == CMD_NOT_MAP && sub == CARD) return subAndTwoSecretTexts;
  if (command == CMD_NOT_MAP && (sub == PROTECT_ON || sub == PROTECT_OPEN || sub == PROTECT_CLEAR)) {
    return subAndSecretNumber;
  }
  return nullptr;
}

bool hasSubCommand(int8_t command) { return command == CMD_NOT_LOGIN || command == CMD_NOT_MAP; }

}  // namespace

Redacted redactSecrets(Direction direction, int8_t command, std::span<const int8_t> payload) {
  const Layout layout = layoutFor(direction, command, payload);
  if (!layout) return {ByteArray(payload.begin(), payload.end()), false};
  Rewriter rewriter(payload);
  try {
    layout(rewriter);
    return {rewriter.rest(), true};
  } catch (const StreamError&) {
    // Not the layout its command promises: keep nothing that could be a secret.
    ByteArray kept;
    if (hasSubCommand(command) && !payload.empty()) kept.push_back(payload[0]);
    return {kept, true};
  }
}

}  // namespace kvo::record
