/*
 * Collects what a session delivers and logs, and builds server bytes for it to read.
 * RecordingHandler and LogCapture store under a mutex and hand out copies, so tests can query them
 * from another thread. eventually polls until a condition holds, and ServerSide encodes frames
 * with a scrambler of its own.
 */
#include "protocol/support/SessionTestKit.h"

#include <thread>

#include "platform/base/mSystem.h"

namespace kvo::test {

void RecordingHandler::onMessage(Message& msg) {
  Received r{msg.command, {}};
  // Without a reader the payload stays empty.
  if (msg.dis) r.payload = msg.dis->buffer;
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(r);
  }
  // Called with the lock released, so the callback may itself use messages or messageCount without
  // deadlock.
  if (onEach) onEach(r);
}

void RecordingHandler::record(Event event, bool isMain) {
  std::lock_guard lock(mutex_);
  events_.push_back({event, isMain});
}

std::vector<Received> RecordingHandler::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

size_t RecordingHandler::messageCount() {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

std::vector<RecordingHandler::EventRecord> RecordingHandler::events() {
  std::lock_guard lock(mutex_);
  return events_;
}

bool RecordingHandler::has(Event event, bool isMain) {
  std::lock_guard lock(mutex_);
  for (const auto& e : events_) {
    if (e.event == event && e.isMain == isMain) return true;
  }
  return false;
}

bool eventually(const std::function<bool()>& cond, const std::function<void()>& pump,
                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Pumps before each check, and checks at least once even with a timeout of zero.
  for (;;) {
    if (pump) pump();
    if (cond()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<int8_t> ServerSide::keyMessage(const std::string& ip2, int32_t port2,
                                           bool isConnect2) {
  KeyMessage m{key_, ip2, port2, isConnect2, true};
  auto bytes = encodeFrame(cmd::GET_KEY, encodeKeyMessage(m), scrambler_, Direction::ToClient);
  // Set after encoding, so the key message itself goes out under the earlier state and later calls
  // to frame use the chained key.
  scrambler_.setKey(chainKey(key_));
  return bytes;
}

std::vector<int8_t> ServerSide::frame(int8_t command, const std::vector<int8_t>& payload) {
  return encodeFrame(command, payload, scrambler_, Direction::ToClient);
}

LogCapture::LogCapture() {
  // Captures a copy of lines_ and not this, so the sink does not refer to the LogCapture object.
  mSystem::setLogSink([lines = lines_](std::string_view line) {
    std::lock_guard lock(lines->mutex);
    lines->lines.emplace_back(line);
  });
}

LogCapture::~LogCapture() { mSystem::setLogSink({}); }

std::vector<std::string> LogCapture::lines() {
  std::lock_guard lock(lines_->mutex);
  return lines_->lines;
}

bool LogCapture::contains(const std::string& text) {
  std::lock_guard lock(lines_->mutex);
  for (const auto& l : lines_->lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kvo::test
