// A logged-in client in its map sending random requests: each record of the input is one
// properly framed and scrambled message (command byte, payload length byte, payload), so
// the bytes reach the world's request handlers past the framing. A client the server drops
// is replaced by a new connection that logs in as the same guest and enters again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ClientLink.h"
#include "FuzzWorld.h"
#include "wire/FrameDecoder.h"
#include "wire/Framing.h"
#include "wire/messages/Login.h"
#include "wire/myWriter.h"

namespace {

using namespace kvo;
namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

struct Harness : fuzz::FuzzWorld {
  std::unique_ptr<server::ClientLink> link;
  Scrambler key;
  std::unique_ptr<FrameDecoder> decoder;
  std::string guest;
  int32_t character = 0;
  int created = 0;

  void send(int8_t command, const ByteArray& payload) {
    const auto frame = encodeFrame(command, payload, key, Direction::ToServer);
    link->received(std::span(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()), ++now);
    accounts.settle();
  }
  // Every message the link queued since the last call.
  std::vector<Frame> receive() {
    accounts.settle();
    const auto out = link->pendingOutput();
    decoder->feed(out.data(), out.size());
    link->wrote(out.size());
    std::vector<Frame> frames;
    while (auto f = decoder->next()) {
      const bool isKey = f->command == cmd::GET_KEY && !key.hasKey();
      frames.push_back(std::move(*f));
      if (isKey) key.setKey(chainKey(parseKeyMessage(frames.back().payload).key));
    }
    return frames;
  }
  // Waits (in game time: throttled answers come late) for a message the predicate takes.
  template <typename Pred>
  std::optional<Frame> await(Pred pred) {
    for (int round = 0; round < 40; ++round) {
      for (auto& f : receive())
        if (pred(f)) return std::move(f);
      world.tick(now += 1000);
    }
    return std::nullopt;
  }

  void connect() {
    link.reset();
    key = Scrambler();
    decoder = std::make_unique<FrameDecoder>(Direction::ToClient, key);
    link = std::make_unique<server::ClientLink>(1, "fuzz", server::LinkKind::Tcp, config, log, world, &fuzz::pattern, now);
    const uint8_t request[3] = {static_cast<uint8_t>(cmd::GET_KEY), 0, 0};
    link->received(request, ++now);
    receive();
  }

  // Logged in as the guest (a new one when the old one is gone: the requests may have
  // registered it away); false when the login was refused.
  bool logIn() {
    if (guest.empty()) {
      send(toServer::GUEST_LOGIN, messages::encode(messages::GuestLogin{""}));
      const auto name = await([](const Frame& f) { return f.command == toClient::GUEST_ACCOUNT; });
      if (!name) __builtin_trap();
      guest = myReader(name->payload).readUTF();
      character = 0;
    }
    send(cmd::NOT_LOGIN, messages::encodeSub(toServer::notLogin::LOGIN, messages::LoginRequest{guest, "", "fuzz", 1}));
    const auto answer = await([](const Frame& f) {
      return f.command == toClient::LOGIN_ANSWER ||
             (f.command == cmd::NOT_MAP && !f.payload.empty() && f.payload[0] == toClient::notMap::DATA_VERSIONS);
    });
    if (!answer) __builtin_trap();
    return answer->command == cmd::NOT_MAP;
  }

  // A fresh connection, logged in as the guest and in its map.
  void enter() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      connect();
      if (!logIn()) {
        guest.clear();
        continue;
      }
      if (character == 0) {
        const std::string name = "Thử " + std::to_string(++created);
        send(cmd::NOT_MAP, messages::encodeSub(toServer::notMap::CREATE_CHAR, messages::CreateCharacter{name, 0, 0}));
        const auto list = await([](const Frame& f) { return f.command == toClient::CHAR_LIST; });
        if (!list) continue;  // the name was taken by the requests: another one
        character = messages::decodeWhole<messages::CharacterList>(list->payload).characters.at(0).playerID;
      }
      myWriter choose;
      choose.writeInt(character);
      send(toServer::FINISH_UPDATE, *choose.getData());
      if (!await([](const Frame& f) { return f.command == toClient::MAP_ENTRY; })) __builtin_trap();
      return;
    }
    __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (!h.link || h.link->closing()) h.enter();
  size_t pos = 0;
  while (pos + 2 <= size && !h.link->closing()) {
    const auto command = static_cast<int8_t>(data[pos]);
    const size_t length = std::min<size_t>(data[pos + 1], size - pos - 2);
    pos += 2;
    if (command == cmd::GET_KEY) continue;  // drops the link by design; nothing to learn
    h.send(command, ByteArray(data + pos, data + pos + length));
    pos += length;
    h.receive();
    if (h.now % 7 == 0) h.world.tick(h.now += server::World::TICK_MS);
  }
  return 0;
}
