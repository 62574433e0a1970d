#include "wire/record/Redaction.h"

#include <string>

#include "wire/Commands.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo::record {
namespace {

namespace toServer = cmd::toServer;
constexpr int8_t GUEST_LOGIN_TYPE = 1;
static_assert(toServer::GUEST_LOGIN == cmd::toClient::GUEST_ACCOUNT);

// Copies fields from the payload to the redacted one; throws StreamError when the payload
// does not hold what its command says. Every byte that is not a secret is copied as it
// came (the message structs would write their own normal form), so a replay still sees
// any other difference in these requests.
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
  if (command == toServer::GUEST_LOGIN) return guestName;  // both ways: the name comes first
  if (direction != Direction::ToServer) return nullptr;
  if (command == toServer::LOCK_INVENTORY) return lockCode;
  if (payload.empty()) return nullptr;
  const int8_t sub = payload[0];
  if (command == cmd::NOT_LOGIN && sub == toServer::notLogin::LOGIN) return login;
  if (command == cmd::NOT_LOGIN && sub == toServer::notLogin::REGISTER) return registration;
  if (command == cmd::NOT_MAP && sub == toServer::notMap::CARD) return subAndTwoSecretTexts;
  if (command == cmd::NOT_MAP && (sub == toServer::notMap::PROTECT_ON || sub == toServer::notMap::PROTECT_OPEN ||
                                  sub == toServer::notMap::PROTECT_CLEAR)) {
    return subAndSecretNumber;
  }
  return nullptr;
}

bool hasSubCommand(int8_t command) { return command == cmd::NOT_LOGIN || command == cmd::NOT_MAP; }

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
