#pragma once
// One TLS connection to a voice server's control channel. A worker thread connects, checks
// the certificate (trusted CAs or the pinned fingerprint), then reads frames; a writer
// thread sends what send() queued, in order, also what was queued before the connection
// was up. Whatever happens arrives as events that the owner takes on its own thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/TlsStream.h"
#include "voice/murmur/ControlFrame.h"
#include "voice/murmur/ControlType.h"
#include "voice/murmur/VoiceServerUrl.h"

namespace google::protobuf {
class MessageLite;
}

namespace kvo::murmur {

struct ControlEvent {
  enum class Kind { Connected, Frame, Closed };
  Kind kind = Kind::Frame;
  ControlFrame frame;
  std::string error;  // Closed: why ("" when the server ended it cleanly)
};

struct ControlChannelOptions {
  std::string extraCaFile;  // trusted besides the system's CAs (ignored with a pin)
  int connectTimeoutMs = 10000;
  int writeTimeoutMs = 10000;
  size_t maxQueuedVoiceBytes = 64 * 1024;  // voice beyond this is dropped, never control
};

class ControlChannel {
 public:
  ControlChannel(VoiceServerAddress address, ControlChannelOptions options);
  ~ControlChannel();
  ControlChannel(const ControlChannel&) = delete;
  ControlChannel& operator=(const ControlChannel&) = delete;

  void send(ControlType type, const google::protobuf::MessageLite& message);
  void sendVoice(std::vector<uint8_t> packet);
  // Events so far, oldest first; never blocks.
  std::vector<ControlEvent> takeEvents();
  // Waits until an event is there or timeoutMs pass; true when one is there.
  bool waitForEvent(int timeoutMs);
  // Ends the connection; a Closed event follows unless one was already sent.
  void close();

 private:
  void run();
  void writeLoop(IByteStream& stream);
  void queue(std::vector<uint8_t> bytes, bool voice);
  void push(ControlEvent event);

  const VoiceServerAddress address_;
  const ControlChannelOptions options_;
  std::unique_ptr<Socket> socket_;

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::pair<std::vector<uint8_t>, bool>> outgoing_;
  size_t queuedVoiceBytes_ = 0;
  bool stopping_ = false;
  std::vector<ControlEvent> events_;
  std::condition_variable eventArrived_;

  std::thread worker_;
};

}  // namespace kvo::murmur
