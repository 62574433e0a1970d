/*
 * Runs a framed TLS connection on two threads behind a queue in each direction. Callers append
 * encoded frames to the outgoing queue, which the writer empties; the worker decodes what arrives
 * into events for the owner to take. One mutex guards both queues and the stop flag, while network
 * calls run outside it. Either side ends the other by setting the flag or shutting the socket
 * down.
 */
#include "voice/murmur/ControlChannel.h"

#include <google/protobuf/message_lite.h>

#include "net/NetError.h"

namespace kvo::murmur {

ControlChannel::ControlChannel(VoiceServerAddress address, ControlChannelOptions options)
    : address_(std::move(address)), options_(std::move(options)), socket_(std::make_unique<Socket>()) {
  worker_ = std::thread([this] { run(); });
}

ControlChannel::~ControlChannel() {
  // The worker reads without a deadline, so the join could wait forever if the connection were not
  // ended first.
  close();
  if (worker_.joinable()) worker_.join();
}

void ControlChannel::send(ControlType type, const google::protobuf::MessageLite& message) {
  queue(encodeControlFrame(static_cast<uint16_t>(type), message.SerializeAsString()), false);
}

void ControlChannel::sendVoice(std::vector<uint8_t> packet) {
  queue(encodeControlFrame(static_cast<uint16_t>(ControlType::UDPTunnel), packet.data(), packet.size()), true);
}

void ControlChannel::queue(std::vector<uint8_t> bytes, bool voice) {
  std::lock_guard guard(lock_);
  if (stopping_) return;
  if (voice) {
    // Sizes include the frame header. With the default limit of 65536 and 65500 bytes queued, a
    // 60-byte frame is dropped. Control frames skip this check and don't count towards it.
    if (queuedVoiceBytes_ + bytes.size() > options_.maxQueuedVoiceBytes) return;
    queuedVoiceBytes_ += bytes.size();
  }
  outgoing_.emplace_back(std::move(bytes), voice);
  changed_.notify_all();
}

std::vector<ControlEvent> ControlChannel::takeEvents() {
  std::lock_guard guard(lock_);
  std::vector<ControlEvent> taken;
  taken.swap(events_);
  return taken;
}

bool ControlChannel::waitForEvent(int timeoutMs) {
  std::unique_lock guard(lock_);
  return eventArrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); });
}

void ControlChannel::close() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    changed_.notify_all();
  }
  socket_->Shutdown();
}

void ControlChannel::push(ControlEvent event) {
  std::lock_guard guard(lock_);
  events_.push_back(std::move(event));
  eventArrived_.notify_all();
}

void ControlChannel::run() {
  std::string error;
  try {
    socket_->Connect(address_.host, address_.port, Deadline::afterMs(options_.connectTimeoutMs));
    TlsOptions tls;
    tls.tepCaThem = options_.extraCaFile;
    TlsStream stream(*socket_, address_.host, tls, Deadline::afterMs(options_.connectTimeoutMs), address_.pinSha256);
    push({ControlEvent::Kind::Connected, {}, {}});
    std::thread writer([this, &stream] { writeLoop(stream); });
    // Read and decode errors are caught here because unwinding past the still joinable writer
    // would terminate the process.
    try {
      ControlFrameDecoder decoder;
      uint8_t buf[16384];
      for (;;) {
        // Zero means the peer ended the stream, which leaves the error text empty.
        const size_t n = stream.ReadSome(buf, sizeof buf, Deadline::none());
        if (n == 0) break;
        decoder.feed(buf, n);
        while (auto frame = decoder.next()) push({ControlEvent::Kind::Frame, std::move(*frame), {}});
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
    {
      // The writer may be asleep on an empty queue, so it must see the flag before the join below.
      // The join in turn must precede the end of `stream`, which the writer uses by reference.
      std::lock_guard guard(lock_);
      stopping_ = true;
      changed_.notify_all();
    }
    stream.Shutdown();
    writer.join();
  } catch (const std::exception& e) {
    error = e.what();
  }
  socket_->Shutdown();
  // Failed connects and ended sessions both arrive here, so Closed is pushed once and is the last
  // event.
  push({ControlEvent::Kind::Closed, {}, error});
}

void ControlChannel::writeLoop(IByteStream& stream) {
  for (;;) {
    std::vector<uint8_t> bytes;
    {
      std::unique_lock guard(lock_);
      changed_.wait(guard, [this] { return stopping_ || !outgoing_.empty(); });
      // Stopping takes precedence over queued frames, so whatever is left at close is not sent.
      if (stopping_) return;
      auto& [front, voice] = outgoing_.front();
      // Subtracted before the move, which leaves `front` without its size.
      if (voice) queuedVoiceBytes_ -= front.size();
      bytes = std::move(front);
      outgoing_.pop_front();
    }
    try {
      stream.WriteAll(bytes.data(), bytes.size(), Deadline::afterMs(options_.writeTimeoutMs));
    } catch (const std::exception&) {
      socket_->Shutdown();  // the reader sees the end and reports it
      return;
    }
  }
}

}  // namespace kvo::murmur
