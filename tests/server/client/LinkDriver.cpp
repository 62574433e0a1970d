/*
 * Stands in for the network by handing encoded frames straight to a ClientLink and decoding the
 * output it has queued. Sending and decoding share one scrambler, so exchangeKeys has to run
 * before any other request. Answers are not pushed: they stay queued in the link until receive or
 * discardOutput takes them.
 */
#include "server/client/LinkDriver.h"

#include <stdexcept>

#include "wire/Framing.h"
#include "wire/messages/Login.h"

namespace kvo::test {

// Starts over on every call: the bytes run 41, 114, 187, then 4, since 3 * 73 + 41 = 260 wraps at
// 256.
void patternRandom(uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 73 + 41);
}

// decoder_ works on scrambler_, which is declared before it and so is already constructed here. A
// key set later on scrambler_ reaches the decoder as well.
LinkDriver::LinkDriver(uint64_t number, const server::ServerConfig& config, const server::ServerLog& log,
                       server::World& world, std::function<void()> settle)
    : link_(std::make_unique<server::ClientLink>(number, "driver", server::LinkKind::Tcp, config, log, world,
                                                 &patternRandom, 0)),
      settle_(std::move(settle)),
      decoder_(Direction::ToClient, scrambler_) {}

void LinkDriver::exchangeKeys() {
  const uint8_t request[3] = {static_cast<uint8_t>(cmd::GET_KEY), 0, 0};
  link_->received(request, ++now_);
  receive();  // takes the key from the key message
  if (!scrambler_.hasKey()) throw std::runtime_error("link driver: no key message");
}

// Every input carries a time 1 ms after the one before, so the link sees a clock that moves only
// with input or setClock.
void LinkDriver::send(int8_t command, const ByteArray& payload) {
  const auto frame = encodeFrame(command, payload, scrambler_, Direction::ToServer);
  link_->received(std::span(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()), ++now_);
}

std::vector<Frame> LinkDriver::receive() {
  if (settle_) settle_();
  const auto out = link_->pendingOutput();
  // Decode one frame at a time, so a key set after the key message applies to what follows.
  std::vector<Frame> frames;
  // A frame that is still incomplete stays in decoder_ and is finished by a later receive.
  decoder_.feed(out.data(), out.size());
  link_->wrote(out.size());
  while (auto f = decoder_.next()) {
    // Worked out before the frame is moved away. Only a key message that arrives while no key is
    // set counts; a later one is returned like any other frame.
    const bool isKey = f->command == cmd::GET_KEY && !scrambler_.hasKey();
    frames.push_back(std::move(*f));
    if (isKey) {
      scrambler_.setKey(chainKey(parseKeyMessage(frames.back().payload).key));
    }
  }
  return frames;
}

// These bytes never reach decoder_, so a key message dropped here would leave the driver without a
// key.
size_t LinkDriver::discardOutput() {
  if (settle_) settle_();
  const size_t n = link_->pendingOutput().size();
  link_->wrote(n);
  return n;
}

Entered LinkDriver::enterAsNewGuest(const std::string& characterName, int gender) {
  namespace toClient = cmd::toClient;
  namespace toServer = cmd::toServer;
  send(toServer::GUEST_LOGIN, messages::encode(messages::GuestLogin{""}));
  const auto answers = receive();
  if (answers.empty() || answers[0].command != toClient::GUEST_ACCOUNT) throw std::runtime_error("link driver: no guest account");
  const std::string guest = myReader(answers[0].payload).readUTF();
  login(guest);
  send(cmd::NOT_MAP, messages::encodeSub(toServer::notMap::CREATE_CHAR,
                                         messages::CreateCharacter{characterName, static_cast<int8_t>(gender), 0}));
  // 0 means that no list was seen. A list without characters throws from at(0) instead.
  int32_t charId = 0;
  for (const auto& f : receive())
    if (f.command == toClient::CHAR_LIST) charId = messages::decodeWhole<messages::CharacterList>(f.payload).characters.at(0).playerID;
  if (charId == 0) throw std::runtime_error("link driver: no character list");
  Entered e = choose(charId);
  e.guest = guest;
  return e;
}

// Exchanges no keys itself: on a new link, exchangeKeys must have run first.
Entered LinkDriver::enterAgain(const std::string& guest, int32_t charId) {
  login(guest);
  Entered e = choose(charId);
  e.guest = guest;
  return e;
}

void LinkDriver::login(const std::string& guest) {
  send(cmd::NOT_LOGIN, messages::encodeSub(cmd::toServer::notLogin::LOGIN, messages::LoginRequest{guest, "", "driver", 1}));
  // The answer is dropped unread, so a refused login shows up in the callers as a missing
  // character list or map entry.
  receive();  // the login's answer, which comes back from the password worker
}

Entered LinkDriver::choose(int32_t charId) {
  myWriter w;
  w.writeInt(charId);
  send(cmd::toServer::FINISH_UPDATE, *w.getData());
  Entered e;
  e.charId = charId;
  // All frames are kept, those after the map entry included, so a test can look at everything the
  // entry brought.
  e.frames = receive();
  for (const auto& f : e.frames)
    if (f.command == cmd::toClient::MAP_ENTRY) {
      e.map = parseMapEntry(f);
      return e;
    }
  throw std::runtime_error("link driver: no map entry");
}

}  // namespace kvo::test
