#pragma once
// Writes a session recording as it happens: one record per message or connection event,
// each flushed to the file at once (a crash keeps everything before it), secrets replaced
// first (Redaction.h). Thread-safe: the taps of every session write through one lock.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "wire/record/Recording.h"
#include "wire/record/SessionTap.h"

namespace kvo::record {

class RecordingWriter : public std::enable_shared_from_this<RecordingWriter> {
 public:
  // Game clock in ms; record times count from its value at creation.
  using Clock = std::function<int64_t()>;

  // Creates or truncates the file (mode 0600) and writes the header; std::runtime_error
  // naming the file and the reason when that fails.
  static std::shared_ptr<RecordingWriter> create(const std::filesystem::path& file, const Header& header,
                                                 Clock clock);
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  // The tap of one session.
  std::shared_ptr<SessionTap> tap(Channel channel);
  // Stamps, redacts and appends one record. After a write error the recording stops; the
  // error is kept for error().
  void write(Record record);
  // Ends the recording (later writes are dropped).
  void close();

  size_t records() const { return records_.load(); }
  std::optional<std::string> error() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  RecordingWriter(std::filesystem::path file, int fd, Clock clock);
  void fail(const std::string& why);

  const std::filesystem::path file_;
  Clock clock_;
  const int64_t start_;
  mutable std::mutex mutex_;
  int fd_;
  uint32_t lastTime_ = 0;
  std::optional<std::string> error_;
  std::atomic<size_t> records_{0};
};

}  // namespace kvo::record
