/*
 * Hooks a run's game sessions up to a recording file, a replay peer, or both at once. The
 * constructor prepares the writer and the peer, and apply then installs a callback that changes
 * the session hosts before sessions are built from them. Once the run is over, runEnded stops the
 * replay, after which summarize can count the requests that were not sent. The callback captures
 * this object by pointer, so the object must outlive every call of adjustSessions.
 */
#include "shell/SessionCapture.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/base/mSystem.h"
#include "protocol/replay/RedirectedTransport.h"
#include "wire/record/Recording.h"

namespace kvo {
namespace {

// The peer and the writer both take their time from this clock; unixMillis only stamps the header
// of a new recording.
int64_t gameClock() { return mSystem::currentTimeMillis(); }

int64_t unixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The factory ignores the protocol it is asked for: whether TCP or WSS was chosen, the session
// gets a transport redirected to the given port.
std::function<std::unique_ptr<INetTransport>(GiaoThucMang)> towards(int port) {
  return [port](GiaoThucMang) { return std::make_unique<replay::RedirectedTransport>(port); };
}

// Turns a RecordingError into a runtime_error that names the file, then refuses a recording whose
// client version is not exactly this one. The version text comes from the file, so at most 64
// bytes of it go into the message.
record::Recording readForReplay(const std::filesystem::path& file) {
  record::Recording recording;
  try {
    recording = record::parseRecording(record::readRecordingFile(file));
  } catch (const record::RecordingError& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
  if (recording.header.clientVersion != KVO_VERSION) {
    throw std::runtime_error(file.string() + " was recorded by kovara " + recording.header.clientVersion.substr(0, 64) +
                             "; this is kovara " + KVO_VERSION + ": record it again with this version");
  }
  return recording;
}

}  // namespace

SessionCapture::SessionCapture(const Settings& settings)
    : replayFile_(settings.replay), recordAll_(settings.recordAll) {
  // The replay is set up before the recording because the new header copies replayLongAsInt_,
  // which only the replayed header sets. Recording while replaying therefore notes the same read
  // option.
  if (settings.replay) {
    record::Recording recording = readForReplay(*settings.replay);
    replayLongAsInt_ = (recording.header.readOptions & record::READ_LONG_AS_INT) != 0;
    replay::ReplayPeer::Options options;
    options.fast = settings.fast;
    options.gameClock = gameClock;
    options.onDifference = [](const std::string& line) { std::fprintf(stderr, "kovara: replay: %s\n", line.c_str()); };
    peer_ = std::make_unique<replay::ReplayPeer>(std::move(recording.records), std::move(options));
  }
  if (settings.record) {
    record::Header header;
    header.clientVersion = KVO_VERSION;
    header.readOptions = replayLongAsInt_ ? record::READ_LONG_AS_INT : 0;
    // Goes with the condition in apply: 1 when tab 1 alone is tapped, 3 when recordAll taps the
    // other one too.
    header.variants = settings.recordAll ? 3 : 1;
    header.startedUnixMs = unixMillis();
    writer_ = record::RecordingWriter::create(*settings.record, header, gameClock);
  }
}

// The variants' sessions are gone by now; the peer stops before the recording closes.
SessionCapture::~SessionCapture() {
  peer_.reset();
  if (writer_) writer_->close();
}

void SessionCapture::apply(ConnectionSetup& setup) {
  // The callback installed before is copied and still runs, ahead of the changes below, so the
  // taps and transports set here win over its own.
  auto earlier = setup.adjustSessions;
  setup.adjustSessions = [this, earlier](int tab, SessionHost& main, SessionHost& second) {
    if (earlier) earlier(tab, main, second);
    // Tab 1 is recorded whenever there is a writer, another tab only with recordAll. The flag in
    // the braces tells the second session from the main one.
    if (writer_ && (tab == 1 || recordAll_)) {
      main.tap = writer_->tap({tab, false});
      second.tap = writer_->tap({tab, true});
    }
    if (peer_) {
      main.taoDuongTruyen = towards(peer_->port({tab, false}));
      second.taoDuongTruyen = towards(peer_->port({tab, true}));
      // The variant's sessions share one set of read options: the replay reads as recorded.
      if (main.readOptions) main.readOptions->longAsInt = replayLongAsInt_.load();
    }
  };
  // Replaces the whole server list. The entry carries the port of tab 1's main session, while the
  // factories above give each session its own port.
  if (peer_) setup.servers = {{REPLAY_SERVER_NAME, "127.0.0.1", peer_->port({1, false}), 0}};
}

void SessionCapture::runEnded() {
  if (peer_) peer_->finish();
}

void SessionCapture::dumpState(nlohmann::json& state) const {
  if (writer_) {
    const auto error = writer_->error();
    state["recording"] = {{"file", writer_->file().string()},
                          {"records", writer_->records()},
                          {"error", error ? nlohmann::json(*error) : nlohmann::json()}};
  }
  // replayFile_ has a value whenever peer_ exists, as both come from settings.replay; that is why
  // it is dereferenced unchecked here and in summarize.
  if (peer_) {
    const replay::ReplayReport r = peer_->report();
    state["replay"] = {{"file", replayFile_->string()},
                       {"records", r.records},
                       {"played", r.played},
                       {"finished", r.finished},
                       {"matched", r.matched},
                       {"differed", r.differed},
                       {"notSent", r.missing},
                       {"extra", r.extra},
                       {"unexpectedConnections", r.unexpectedConnections},
                       {"afterTheEnd", r.beyond},
                       {"differences", r.differences}};
  }
}

// A failed recording outranks a replay difference: with both, the two outcomes are printed but the
// result is 1, not 3.
int SessionCapture::summarize() const {
  int code = 0;
  if (writer_) {
    if (const auto error = writer_->error()) {
      std::fprintf(stderr, "kovara: %s\n", error->c_str());
      code = 1;
    } else {
      std::printf("kovara: %zu records written to %s\n", writer_->records(), writer_->file().c_str());
    }
  }
  if (peer_) {
    const replay::ReplayReport r = peer_->report();
    // The last number adds requests and connections the recording does not have: 2 extra requests
    // and 1 unexpected connection print as 3.
    std::printf("kovara: replay of %s: %zu server messages played (%s); requests: %zu matched, %zu differed, "
                "%zu not sent, %zu not in the recording\n",
                replayFile_->c_str(), r.played, r.finished ? "every record" : "stopped before the end", r.matched,
                r.differed, r.missing, r.extra + r.unexpectedConnections);
    if (r.differenceCount() > 0 && code == 0) code = 3;
  }
  return code;
}

}  // namespace kvo
