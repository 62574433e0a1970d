#pragma once
// A raw game client for the server's tests: the client's own framing, scrambling and
// WebSocket frame code over a blocking socket, without any of the game client. Every wait
// has a deadline, so a missing answer fails the test instead of hanging it.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "wire/Bytes.h"
#include "wire/Commands.h"
#include "wire/FrameDecoder.h"
#include "wire/Framing.h"
#include "wire/Scrambler.h"
#include "wire/messages/MapInfo.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo::test {

enum class Wire { Tcp, Ws, Wss };

class TestClient {
 public:
  // Connects and, unless keyExchange is false, runs the key exchange. caFile: the
  // certificate to trust for Wss. receiveWindow: when set, the socket's receive buffer and
  // segment size are kept that small, so the kernel holds little of what is not read.
  // Throws std::runtime_error on failure.
  TestClient(Wire wire, int port, const std::string& caFile = {}, bool keyExchange = true, int receiveWindow = 0);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  const KeyMessage& keyMessage() const { return key_; }

  // Frames, scrambles (once keyed) and sends one message.
  void send(int8_t command, const ByteArray& payload = {});
  void send(int8_t command, const std::function<void(myWriter&)>& body);
  // Raw bytes, below the game framing (WebSocket-framed on Ws/Wss).
  void sendRaw(const std::vector<uint8_t>& bytes);
  // Raw bytes straight onto the connection, below the WebSocket layer too.
  void sendRawBelowWebSocket(const std::vector<uint8_t>& bytes) { writeAll(bytes.data(), bytes.size()); }

  // The next message from the server, or nothing when none arrived in time.
  std::optional<Frame> next(int timeoutMs = 3000);
  // Waits for a message with this command (and first payload byte sub, when given),
  // keeping the others it passes in skipped(). Throws when it does not come in time.
  Frame waitFor(int8_t command, int sub = -1, int timeoutMs = 5000);
  // True when the server closed the connection within the time.
  bool waitClosed(int timeoutMs = 3000);
  std::vector<Frame>& skipped() { return skipped_; }
  // WebSocket data frames received so far: the server sends one per write.
  size_t webSocketFrames() const { return wsFrames_; }
  // Sends a ping and waits for its answer: every message the server sent before it has
  // then arrived.
  void sync();

  // Sends a message struct, after the sub-command byte for a container command.
  template <typename T>
  void sendMessage(int8_t command, const T& message) {
    send(command, messages::encode(message));
  }
  template <typename T>
  void sendMessage(int8_t command, int8_t sub, const T& message) {
    send(command, messages::encodeSub(sub, message));
  }
  // A container command with only its sub-command byte.
  void sendSub(int8_t command, int8_t sub) { send(command, ByteArray{sub}); }

  // Requests.
  void login(const std::string& user, const std::string& pass, int type = 0);
  void registerAccount(const std::string& user, const std::string& pass, const std::string& guest = {});
  void createCharacter(const std::string& name, int gender, int hair);
  void move(int16_t x, int16_t y);
  // -28/10: the grid of a map, answered with -28/10.
  void requestMapGrid(int mapId);

 private:
  void writeAll(const uint8_t* data, size_t n);
  // Reads some bytes into the decoder; false when the deadline passed or the peer closed.
  bool pump(int64_t deadline);
  size_t readSome(uint8_t* buf, size_t n);
  void wsHandshake(int port);
  std::optional<Frame> fromBacklog(int8_t command, int sub);

  Wire wire_;
  int fd_ = -1;
  struct Tls;
  std::unique_ptr<Tls> tls_;
  Scrambler scrambler_;
  FrameDecoder decoder_;
  KeyMessage key_;
  std::vector<uint8_t> wsBuffer_;
  size_t wsFrames_ = 0;
  std::deque<Frame> ready_;
  std::vector<Frame> skipped_;
  bool closed_ = false;
};

// Payload reader over a received frame.
myReader readerOf(const Frame& frame);

// The whole payload of a frame as a message struct, after the sub-command byte of a
// container command; throws when it is malformed or has bytes left.
template <typename T, typename... Args>
T decodeFrame(const Frame& frame, Args... args) {
  const bool container = frame.command == cmd::NOT_MAP || frame.command == cmd::NOT_LOGIN || frame.command == cmd::SUB_COMMAND;
  if (container && frame.payload.empty()) throw std::runtime_error("a container message without its sub-command");
  const ByteArray body(frame.payload.begin() + (container ? 1 : 0), frame.payload.end());
  return messages::decodeWhole<T>(body, args...);
}

// A map entry (-24) or a grid answer (-28/10), with 8-byte longs.
messages::MapEntry parseMapEntry(const Frame& frame);
messages::MapGridAnswer parseMapGrid(const Frame& frame);

}  // namespace kvo::test
