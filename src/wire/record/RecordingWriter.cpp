/*
 * Appends session events to a recording file as they arrive. create() opens the file and writes
 * the header, and tap() hands out a ChannelTap that turns the callbacks of one session into
 * records for RecordingWriter::write. That method redacts, stamps, encodes and writes under
 * mutex_, which guards fd_, lastTime_ and error_. An fd_ of -1 means the recording has ended, by
 * close() or by an error, and later records are dropped.
 */
#include "wire/record/RecordingWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "wire/Commands.h"
#include "wire/record/Redaction.h"

namespace kvo::record {
namespace {

// Every byte, retrying short writes and interruptions; false with errno set on failure.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Shares ownership of the writer, so the file stays open while a tap is still held, unless close()
// is called or a write fails.
class ChannelTap : public SessionTap {
 public:
  ChannelTap(std::shared_ptr<RecordingWriter> writer, Channel channel)
      : writer_(std::move(writer)), channel_(channel) {}

  void message(Direction direction, int8_t command, std::span<const int8_t> payload) override {
    write(direction == Direction::ToServer ? Event::ToServer : Event::ToClient, command,
          ByteArray(payload.begin(), payload.end()));
  }
  void opened(uint8_t readOptions) override {
    // The options travel as the single payload byte, which recordText reads back for its
    // "connected" line.
    write(Event::Opened, cmd::GET_KEY, ByteArray{static_cast<int8_t>(readOptions)});
  }
  void closed(bool byServer) override { write(byServer ? Event::ClosedByServer : Event::ClosedByClient, 0, {}); }

 private:
  void write(Event event, int8_t command, ByteArray payload) {
    Record record;
    record.event = event;
    record.channel = channel_;
    record.command = command;
    record.payload = std::move(payload);
    writer_->write(std::move(record));
  }

  std::shared_ptr<RecordingWriter> writer_;
  Channel channel_;
};

}  // namespace

std::shared_ptr<RecordingWriter> RecordingWriter::create(const std::filesystem::path& file, const Header& header,
                                                         Clock clock) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));
  if (!writeAll(fd, encodeHeader(header))) {
    // Saved before ::close, which may overwrite errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    throw std::runtime_error("cannot write " + file.string() + ": " + why);
  }
  // The constructor is private, so std::make_shared cannot be used here.
  return std::shared_ptr<RecordingWriter>(new RecordingWriter(file, fd, std::move(clock)));
}

// start_ is read from clock_, so clock_ must stay declared before it in the class.
RecordingWriter::RecordingWriter(std::filesystem::path file, int fd, Clock clock)
    : file_(std::move(file)), clock_(std::move(clock)), start_(clock_()), fd_(fd) {}

RecordingWriter::~RecordingWriter() { close(); }

std::shared_ptr<SessionTap> RecordingWriter::tap(Channel channel) {
  // shared_from_this needs the writer to be owned by a shared_ptr already, which create() ensures.
  return std::make_shared<ChannelTap>(shared_from_this(), channel);
}

void RecordingWriter::write(Record record) {
  if (record.event == Event::ToServer || record.event == Event::ToClient) {
    const Direction direction = record.event == Event::ToServer ? Direction::ToServer : Direction::ToClient;
    // Done before the lock is taken, so other sessions do not wait for it. Connection events skip
    // this step and keep their payload.
    Redacted redacted = redactSecrets(direction, record.command, record.payload);
    record.payload = std::move(redacted.payload);
    record.redacted = redacted.changed;
  }
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  // Times never go backwards, so a reader may take them as the order of events.
  const int64_t elapsed = std::clamp<int64_t>(clock_() - start_, lastTime_, std::numeric_limits<uint32_t>::max());
  // With lastTime_ at 500, a clock 480 ms past the start is stored as 500. Past 4294967295 ms the
  // time stays at that value.
  record.timeMs = lastTime_ = static_cast<uint32_t>(elapsed);
  std::vector<uint8_t> bytes;
  try {
    bytes = encodeRecord(record);
  } catch (const std::length_error& e) {
    // A payload over the limit ends the whole recording, not just this record.
    fail(e.what());
    return;
  }
  if (!writeAll(fd_, bytes)) {
    fail(std::strerror(errno));
    return;
  }
  ++records_;
}

// Call with mutex_ held, as write() does, and only while fd_ is open.
void RecordingWriter::fail(const std::string& why) {
  error_ = "recording to " + file_.string() + " stopped: " + why;
  ::close(fd_);
  fd_ = -1;
}

void RecordingWriter::close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  // Makes a second call, or the destructor after close(), do nothing.
  fd_ = -1;
}

std::optional<std::string> RecordingWriter::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace kvo::record
