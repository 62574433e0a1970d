#pragma once
// Recording and replaying a run's game sessions (kovara --record, --replay): the recording
// file and its taps on the variants' sessions, or the replay peer the sessions connect to
// instead of a server, with what the state dump and the end of the run report about them.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "protocol/replay/ReplayPeer.h"
#include "shell/ConnectionSetup.h"
#include "wire/record/RecordingWriter.h"

namespace kvo {

class SessionCapture {
 public:
  struct Settings {
    std::optional<std::filesystem::path> record;
    bool recordAll = false;  // both variants, not only the one in front at the start
    std::optional<std::filesystem::path> replay;
    bool fast = false;       // replay as fast as the client reads
  };

  // Opens the file to record into and reads and checks the recording to replay. Call it
  // once the game clock runs (the engine exists). std::runtime_error: one line for the user.
  explicit SessionCapture(const Settings& settings);
  ~SessionCapture();

  // The taps on the sessions; for a replay, the one server of the list and the sessions'
  // way to the replay peer.
  void apply(ConnectionSetup& setup);
  // The run is over: the replay stops and counts what was not sent.
  void runEnded();
  // {"recording": ..., "replay": ...}, whichever is active.
  void dumpState(nlohmann::json& state) const;
  // Prints the outcome; returns 0, 1 when the recording failed, 3 when the replay found a
  // difference.
  int summarize() const;

  static constexpr const char* REPLAY_SERVER_NAME = "Phát lại";

 private:
  std::optional<std::filesystem::path> replayFile_;
  bool recordAll_ = false;
  std::shared_ptr<record::RecordingWriter> writer_;
  std::unique_ptr<replay::ReplayPeer> peer_;
  std::atomic<bool> replayLongAsInt_{false};
};

}  // namespace kvo
