/*
 * Runs one connection to the game server, from the connect attempt through the key exchange to
 * queued sending, receiving and clean-up. An attempt publishes a Link, connects and writes the key
 * request; requests wait in hangDoiGui_ until the server's key arrives. A transport with its own
 * threads gets a sender and a collector worker, and received messages wait in hangDoiNhan_ until
 * dispatch hands them to the handler. Other transports are pumped by bomMangKhongLuong, which
 * sends and receives on the calling thread. cleanNetwork raises connectionGeneration, which tells
 * workers and attempts of the earlier link to stop without touching newer state.
 */
#include "protocol/GameSession.h"

#include <chrono>

#include "net/NetConfig.h"
#include "net/TcpTransport.h"
#include "net/ThieuDuLieuException.h"
#include "net/WsTransport.h"
#include "platform/base/mSystem.h"
#include "wire/record/Recording.h"

namespace kvo {

// State of one connection attempt. Workers hold it by shared_ptr, so it outlives its removal from
// link_ until the last of them returns.
struct GameSession::Link {
  Link(int gen, std::string h, int p) : generation(gen), host(std::move(h)), port(p) {}
  const int generation;
  const std::string host;  // the attempt's own copy: a later connect may change the target
  const int port;
  std::shared_ptr<INetTransport> net;
  Scrambler scr;  // curR: the reading thread only; curW: the sending thread only
  // Set only after the scrambler has its key; queued requests are not encoded before that.
  std::atomic<bool> getKeyComplete{false};
  // Stays 0 until Connect has returned, and checkDeadlines ignores the link while it is 0.
  std::atomic<int64_t> timeConnected{0};
  std::atomic<bool> tapOpen{false};
  // Tick of the first request sent since the last frame from the server that a live server
  // answers (a ping); 0: none is waiting.
  std::atomic<int64_t> unansweredSince{0};
  // The connect thread may still be flushing the key request when the sender starts.
  std::mutex writeMutex;
  // MessageCollector driven from the frame loop; set only for a transport without its
  // own reader thread, used on the frame thread only.
  std::unique_ptr<FrameDecoder> boBom;
};

namespace {

// Largest read asked of the transport at once: a payload grows only with what arrives.
constexpr size_t READ_CHUNK = 64 * 1024;
// Upper bound on one wait of the sender. Notifications are sent without holding sendMutex_, so one
// can fall between the sender's check and its wait; the timeout limits that delay to about 100 ms.
constexpr auto SEND_WAIT = std::chrono::milliseconds(100);

const char* protocolName(GiaoThucMang giaoThuc) {
  return giaoThuc == GiaoThucMang::WSS ? "WSS" : "TCP";
}

std::unique_ptr<INetTransport> defaultTransport(GiaoThucMang giaoThuc) {
  if (giaoThuc == GiaoThucMang::WSS) return std::make_unique<WsTransport>();
  return std::make_unique<TcpTransport>();
}

// Used both when a message enters the receive queue and when it leaves, so recvBytes_ returns to 0
// with an empty queue. A message without a reader counts as 0.
size_t payloadSize(const Message& message) { return message.dis ? message.dis->buffer.size() : 0; }

// A steady clock, so that changes of the system time cannot shorten or stretch the deadlines.
int64_t steadyMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Holds the lock over Write and Flush together, so that frames from two threads cannot mix on the
// wire.
void writeAll(std::mutex& writeMutex, INetTransport& net, const std::vector<int8_t>& frame) {
  std::lock_guard lock(writeMutex);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(frame.data()),
                                       frame.size());
  net.Write(bytes, 0, static_cast<int>(bytes.size()));
  net.Flush();
}

}  // namespace

// Fills in the host callbacks the code calls without a check. The constructing thread counts as
// the frame thread unless the host supplies isFrameThread.
GameSession::GameSession(SessionHost host, bool isMainSession)
    : isMainSession(isMainSession), env_(std::move(host)), frameThread_(std::this_thread::get_id()) {
  if (!env_.taoDuongTruyen) env_.taoDuongTruyen = defaultTransport;
  if (!env_.tickCount) env_.tickCount = steadyMillis;
  if (!env_.readOptions) env_.readOptions = std::make_shared<ReadOptions>();
}

GameSession::~GameSession() { shutdown(); }

// The handler is cleared first, so that closing makes no further callbacks through it. The list is
// swapped out before joining because a worker being joined may need workersMutex_ to start
// another. Must not run on a worker, which would then join itself.
void GameSession::shutdown() {
  messageHandler = nullptr;
  cleanNetwork();
  for (;;) {  // a connect thread may still start the link's threads: join until none is left
    std::vector<Worker> workers;
    {
      std::lock_guard lock(workersMutex_);
      workers.swap(workers_);
    }
    if (workers.empty()) return;
    for (Worker& w : workers) w.thread.join();
  }
}

bool GameSession::onFrameThread() const {
  if (env_.isFrameThread) return env_.isFrameThread();
  return std::this_thread::get_id() == frameThread_;
}

int64_t GameSession::tick() const { return env_.tickCount(); }

bool GameSession::dispatchHeld() const {
  return env_.isStopReadMessage && env_.isStopReadMessage->load();
}

std::shared_ptr<GameSession::Link> GameSession::currentLink() const {
  std::lock_guard lock(linkMutex_);
  return link_;
}

// Both conditions can change at any moment through cleanNetwork, so callers test again after each
// step that may block.
bool GameSession::isCurrent(const Link& link) const {
  return link.generation == connectionGeneration.load() && connected.load();
}

bool GameSession::isConnected() const {
  if (!connected) return false;
  const auto link = currentLink();
  return link && link->net && link->net->IsOpen();
}

// Reports encryption by the transport itself; the scrambler key plays no part in the answer.
bool GameSession::isEncrypted() const {
  const auto link = currentLink();
  return isConnected() && link && link->net && link->net->MaHoa();
}

// An open transport still counts as connecting until the server's key has arrived.
bool GameSession::isConnecting() const {
  if (connecting) return true;
  const auto link = currentLink();
  return connected && link && !link->getKeyComplete;
}

bool GameSession::getKeyComplete() const {
  const auto link = currentLink();
  return link && link->getKeyComplete;
}

// Covers both directions. 1536 bytes give 1536 / 1024 = 1 and 512 / 102 = 5, shown as "1.5Kb".
std::string GameSession::strRecvByteCount() const {
  const int total = sendByteCount + recvByteCount;
  return std::to_string(total / 1024) + "." + std::to_string((total % 1024) / 102) + "Kb";
}

size_t GameSession::pendingSend() const {
  std::lock_guard lock(sendMutex_);
  return hangDoiGui_.size();
}

size_t GameSession::pendingReceive() const {
  std::lock_guard lock(recvMutex_);
  return hangDoiNhan_.size();
}

// Affects later attempts only, since a running one works with its own copy.
void GameSession::setTarget(const std::string& host, int port) {
  host_ = host;
  port_ = port;
}

// ---- sending ---------------------------------------------------------------------------

void GameSession::sendMessage(Message message) {
  ++count_;
  if (!connected && !connecting) return;
  // Before the key arrives nothing drains the queue, so a separate limit applies. At the limit the
  // new request is dropped and those already waiting keep their place.
  const size_t limit = getKeyComplete() ? MAX_GUI : MAX_GUI_CHO_KHOA;
  {
    std::lock_guard lock(sendMutex_);
    if (hangDoiGui_.size() >= limit) {
      mSystem::logLoiNong("Session.sendMessage", "send queue full (" + std::to_string(limit) +
                                                     "), request " + std::to_string(message.command) +
                                                     " dropped");
      return;
    }
    hangDoiGui_.push_back(std::move(message));
  }
  sendReady_.notify_one();
}

void GameSession::clearSendingMessage() {
  std::lock_guard lock(sendMutex_);
  hangDoiGui_.clear();
}

// Must run on one thread per link and in queue order, since encoding uses the scrambler's write
// cursor. A failure is logged and does not close the link here.
void GameSession::doSendMessage(Link& link, const Message& message) {
  try {
    const OptionalBytes data = message.getData();
    const std::span<const int8_t> payload = data ? std::span<const int8_t>(*data)
                                                 : std::span<const int8_t>();
    const std::vector<int8_t> frame = encodeFrame(message.command, payload, link.scr, Direction::ToServer);
    if (env_.tap) env_.tap->message(Direction::ToServer, message.command, payload);
    writeAll(link.writeMutex, *link.net, frame);
    sendByteCount += static_cast<int>(payload.size()) + 5;
  } catch (const std::exception& e) {
    mSystem::logLoiNong("Session.doSendMessage", std::string("error send message! ") + e.what());
  }
}

void GameSession::senderLoop(std::shared_ptr<Link> link) {
  while (isCurrent(*link)) {
    std::optional<Message> message;
    {
      std::unique_lock lock(sendMutex_);
      if (!link->getKeyComplete || hangDoiGui_.empty()) sendReady_.wait_for(lock, SEND_WAIT);
      // Checked again after the wait: the link may have been closed meanwhile, and its sender
      // should then leave the queue alone. The message is moved out so that the slow network write
      // happens without sendMutex_, and sendMessage is not held up by it.
      if (link->getKeyComplete && !hangDoiGui_.empty() && isCurrent(*link)) {
        message.emplace(std::move(hangDoiGui_.front()));
        hangDoiGui_.pop_front();
      }
    }
    if (message) doSendMessage(*link, *message);
  }
}

// Counterpart of senderLoop for a transport without threads: it never waits, and returns once the
// queue is empty, the key is missing or the link is closed.
void GameSession::sendQueued(Link& link) {
  while (link.getKeyComplete && isCurrent(link)) {
    std::optional<Message> message;
    {
      std::lock_guard lock(sendMutex_);
      if (hangDoiGui_.empty()) return;
      message.emplace(std::move(hangDoiGui_.front()));
      hangDoiGui_.pop_front();
    }
    doSendMessage(link, *message);
  }
}

// ---- connecting ------------------------------------------------------------------------

void GameSession::startAttempt(GiaoThucMang giaoThuc, bool onCallingThread, bool logErrors) {
  // The attempt takes the current generation and does not raise it. A cleanNetwork before the
  // worker gets going therefore cancels the attempt.
  const int generation = connectionGeneration.load();
  connecting = true;
  if (onCallingThread) {
    networkInit(generation, host_, port_, giaoThuc, logErrors);
    return;
  }
  startWorker([this, generation, host = host_, port = port_, giaoThuc, logErrors] {
    networkInit(generation, host, port, giaoThuc, logErrors);
  });
}

void GameSession::networkInit(int generation, const std::string& host, int port,
                              GiaoThucMang giaoThuc, bool logErrors) {
  // The spec'd highest thread priority needs privileges a desktop user lacks; the connect
  // thread only waits on the network, so it runs at the normal priority.
  auto link = std::make_shared<Link>(generation, host, port);
  try {
    link->net = env_.taoDuongTruyen(giaoThuc);
    {
      // The generation is tested under the mutex cleanNetwork holds while raising it. Either the
      // close came first and nothing is published, or the link is published and that close finds
      // it and shuts its transport.
      std::lock_guard lock(linkMutex_);
      if (generation != connectionGeneration.load()) return;  // closed before we began
      connecting = true;
      // Set before the transport is really open, because isCurrent requires it during doConnect.
      connected = true;
      link_ = link;
    }
    doConnect(link);
  } catch (const std::exception& e) {
    if (generation != connectionGeneration.load()) return;  // a newer attempt owns the state
    if (logErrors) {
      mSystem::warn("Không nối được " + host + ":" + std::to_string(port) + " (" +
                   protocolName(giaoThuc) + "): " + e.what());
    }
    // State is reset before the handler hears of the failure, so a new attempt started from the
    // callback is not wiped out by this clean-up.
    cleanNetwork();
    if (auto* handler = messageHandler.load()) handler->onConnectionFail(isMainSession);
  }
}

void GameSession::doConnect(const std::shared_ptr<Link>& link) {
  link->net->Connect(link->host, link->port);
  // Connect can block for long; if the link was closed meanwhile, no workers may be started for
  // it.
  if (!isCurrent(*link)) return;
  if (link->net->CoLuongRieng()) {
    startWorker([this, link] { senderLoop(link); });
    startWorker([this, link] { collectorLoop(link); });
  } else {
    // The decoder shares the link's scrambler, so the key set later by handleKeyMessage applies to
    // it as well.
    link->boBom = std::make_unique<FrameDecoder>(Direction::ToClient, link->scr);
  }
  link->timeConnected = tick();
  connecting = false;
  if (env_.tap) {
    link->tapOpen = true;
    const bool longAsInt = env_.readOptions->longAsInt.load();
    env_.tap->opened(longAsInt ? record::READ_LONG_AS_INT : 0);
  }
  // The key request travels unscrambled and bypasses the queue.
  writeAll(link->writeMutex, *link->net, {cmd::GET_KEY, 0, 0});
}

// ---- receiving -------------------------------------------------------------------------

std::optional<Frame> GameSession::readMessage(Link& link, FrameDecoder& decoder) {
  for (;;) {
    if (auto frame = decoder.next()) {
      recvByteCount += static_cast<int>(frame->payload.size()) + 5;
      link.unansweredSince = 0;
      return frame;
    }
    // The decoder states how much it can use next. If it wants 200000 bytes, this round reads
    // 65536 and the loop asks again.
    const size_t wanted = std::min(decoder.bytesWanted(), READ_CHUNK);
    if (wanted == 1) {
      const int8_t b = link.net->ReadSByte();
      decoder.feed(std::span<const int8_t>(&b, 1));
      continue;
    }
    const std::vector<uint8_t> bytes = link.net->ReadBytes(static_cast<int>(wanted));
    decoder.feed(bytes.data(), bytes.size());
    // A short read is taken as the end of the stream. The bytes are fed first, but no further
    // frame is taken from them.
    if (bytes.size() < wanted) throw FrameError("the stream ended inside a message");
  }
}

void GameSession::handleKeyMessage(Link& link, const Frame& frame) {
  const KeyMessage keyMessage = parseKeyMessage(frame.payload);
  // A repeated key message keeps the key in use: the peer's cursors are already running.
  if (!link.getKeyComplete) {
    // The key must be in place before the flag is raised, because the sender starts encoding as
    // soon as it sees the flag.
    link.scr.setKey(chainKey(keyMessage.key));
    link.getKeyComplete = true;
    sendReady_.notify_all();
    // Only a server that answers is connected: an endpoint that accepts and stays silent is
    // a failed attempt (checkDeadlines).
    if (auto* handler = messageHandler.load(); handler && isCurrent(link)) handler->onConnectOK(isMainSession);
  }
  if (!keyMessage.hasSecondServer) return;
  // Kept for deliverKeyInfo, since this may be running on the collector thread. A later message
  // replaces one not yet delivered.
  std::lock_guard lock(keyInfoMutex_);
  keyInfo_ = keyMessage;
}

// Swapping the value out delivers it once and lets the callbacks run without the lock. The second
// server is stored before connect2 is called.
void GameSession::deliverKeyInfo() {
  std::optional<KeyMessage> keyMessage;
  {
    std::lock_guard lock(keyInfoMutex_);
    keyMessage.swap(keyInfo_);
  }
  if (!keyMessage) return;
  if (env_.storeSecondServer) env_.storeSecondServer(*keyMessage);
  if (isMainSession && keyMessage->isConnect2 && env_.connect2) env_.connect2();
}

void GameSession::handleFrame(const std::shared_ptr<Link>& link, Frame frame) {
  if (env_.tap) env_.tap->message(Direction::ToClient, frame.command, frame.payload);
  if (frame.command == cmd::GET_KEY) {
    handleKeyMessage(*link, frame);  // FrameError: the connection cannot go on
    return;
  }
  // The frame has already been taken whole from the stream, so a message that fails here can be
  // skipped and reading goes on with the next.
  try {
    onRecieveMsg(Message(frame.command, std::move(frame.payload), env_.readOptions.get()),
                 link->generation);
  } catch (const std::exception& e) {
    mSystem::logLoiNong("Session.onRecieveMsg", std::string("LOI NHAN  MESS THU 1 ") + e.what());
  }
}

// On the frame thread the handler is called directly; on another thread the message is queued, and
// a full queue holds the reader back.
void GameSession::onRecieveMsg(Message message, int generation) {
  if (generation != connectionGeneration.load() || !connected) return;
  if (onFrameThread()) {
    if (auto* handler = messageHandler.load()) handler->onMessage(message);
    return;
  }
  std::unique_lock lock(recvMutex_);
  // The byte limit applies only when something is already queued. Otherwise a single message
  // larger than MAX_BYTE_NHAN could never enter and the reader would wait forever.
  recvSpace_.wait(lock, [&] {
    const bool full = hangDoiNhan_.size() >= MAX_NHAN ||
                      (recvBytes_ >= MAX_BYTE_NHAN && !hangDoiNhan_.empty());
    return !full || generation != connectionGeneration.load() || !connected;
  });
  // cleanNetwork raises the generation before it empties the queue under this mutex, so a message
  // of the closed link is either refused here or cleared there.
  if (generation != connectionGeneration.load() || !connected) return;
  recvBytes_ += payloadSize(message);
  hangDoiNhan_.push_back(std::move(message));
}

// Reads until the link is replaced or an exception ends it. A broken key message also ends it, as
// handleFrame lets that error through.
void GameSession::collectorLoop(std::shared_ptr<Link> link) {
  FrameDecoder decoder(Direction::ToClient, link->scr);
  while (isCurrent(*link)) {
    std::optional<Frame> frame;
    try {
      frame = readMessage(*link, decoder);
      if (!isCurrent(*link)) break;
      handleFrame(link, std::move(*frame));
    } catch (const std::exception& e) {
      if (isCurrent(*link)) mSystem::log(std::string("Session: connection ended: ") + e.what());
      break;
    }
  }
  endConnection(*link);
}

// Does nothing for a link that is no longer current, so the handler is not told of a connection
// already closed elsewhere.
void GameSession::endConnection(Link& link) {
  if (!isCurrent(link)) return;
  // Must come before cleanNetwork, which would otherwise record the close as made by the client.
  tapClosed(link, true);
  // A connection lost within HAN_KET_NOI_SOM_MS of opening is reported as a failed attempt, a
  // later loss as a disconnect.
  const bool early = tick() - link.timeConnected.load() <= HAN_KET_NOI_SOM_MS;
  cleanNetwork();
  auto* handler = messageHandler.load();
  if (!handler) return;
  if (early) {
    handler->onConnectionFail(isMainSession);
  } else {
    handler->onDisconnected(isMainSession);
  }
}

void GameSession::bomMangKhongLuong() {
  const auto link = currentLink();
  if (!link || !link->boBom || !connected || !link->net->IsOpen()) return;
  try {
    sendQueued(*link);
    // The cap keeps a burst of messages from taking over one frame. The tests are repeated each
    // round because handling a message may close the link or hold dispatch.
    for (int i = 0; i < MAX_PACKET_MOI_KHUNG_HINH; ++i) {
      if (!isCurrent(*link) || dispatchHeld()) break;
      // Savepoint for an incomplete message. Reading advances the transport, the scrambler cursor
      // and the decoder, so all three are put back together. If data runs out after 3 of 10 bytes
      // with curR at 7 before, the next call starts at the same first byte with curR at 7 again.
      link->net->Mark();
      const int savedCurR = link->scr.curR;
      std::optional<Frame> frame;
      try {
        frame = readMessage(*link, *link->boBom);
      } catch (const ThieuDuLieuException&) {
        link->net->Rollback();
        link->scr.curR = savedCurR;
        link->boBom->reset();
        break;
      }
      if (!frame) throw FrameError("dòng byte lệch nhịp, không đọc tiếp được");
      handleFrame(link, std::move(*frame));
    }
  } catch (const std::exception& e) {
    if (isCurrent(*link)) mSystem::log(std::string("Session: connection ended: ") + e.what());
    endConnection(*link);
  }
}

// ---- deadlines -----------------------------------------------------------------------------

void GameSession::expectAnswer() {
  const auto link = currentLink();
  int64_t none = 0;
  // Stores the tick only when none is waiting, so the oldest unanswered request counts: calls at
  // 1000 and 6000 leave 1000.
  if (link) link->unansweredSince.compare_exchange_strong(none, tick());
}

void GameSession::checkDeadlines(bool watchSilence) {
  const auto link = currentLink();
  if (!link || !isCurrent(*link) || link->timeConnected.load() == 0) return;
  const std::string where = link->host + ":" + std::to_string(link->port);
  if (!link->getKeyComplete) {
    const int limit = NetConfig::TcpHanChoKetNoiMs();
    if (tick() - link->timeConnected.load() <= limit) return;
    mSystem::warn("Máy chủ " + where + " nhận kết nối nhưng không trả lời sau " + std::to_string(limit / 1000) + " s");
    // Uses cleanNetwork directly, so a server that never sent a key is reported as a failed
    // attempt however long the limit is.
    cleanNetwork();
    if (auto* handler = messageHandler.load()) handler->onConnectionFail(isMainSession);
    return;
  }
  // Messages still waiting for the frame loop (and a reader held back by them) are the
  // client being behind, not the server being silent.
  if (pendingReceive() > 0) link->unansweredSince = 0;
  const int64_t since = link->unansweredSince.load();
  const int silence = NetConfig::HanImLangMs();
  // Exactly the limit is still accepted: with since = 1000 and a limit of 20000, the link ends
  // from tick 21001 on.
  if (!watchSilence || since == 0 || tick() - since <= silence) return;
  mSystem::warn("Máy chủ " + where + " im lặng quá " + std::to_string(silence / 1000) + " s: mất kết nối");
  endConnection(*link);
}

// ---- frame pump and clean-up -------------------------------------------------------------

void GameSession::dispatch(int max) {
  for (int i = 0; i < max; ++i) {
    std::optional<Message> message;
    {
      std::lock_guard lock(recvMutex_);
      if (hangDoiNhan_.empty()) return;
      message.emplace(std::move(hangDoiNhan_.front()));
      hangDoiNhan_.pop_front();
      // Subtracted before the handler runs and under the same lock as the removal, so queue and
      // byte count agree.
      recvBytes_ -= payloadSize(*message);
    }
    recvSpace_.notify_one();
    // Loaded anew for each message, because the previous one may have changed the handler. It is
    // called without recvMutex_, so it may close the session, which needs that mutex. With no
    // handler set, messages are discarded.
    auto* handler = messageHandler.load();
    if (!handler) continue;
    try {
      handler->onMessage(*message);
    } catch (const std::exception& e) {
      mSystem::logLoiNong("Session.update", e.what());
    }
  }
}

// Can be called with no link present; raising the generation then still cancels an attempt that
// has not published its link.
void GameSession::cleanNetwork() {
  std::shared_ptr<Link> old;
  {
    std::lock_guard lock(linkMutex_);
    ++connectionGeneration;
    connected = false;
    connecting = false;
    old.swap(link_);
  }
  {
    std::lock_guard lock(recvMutex_);
    hangDoiNhan_.clear();
    recvBytes_ = 0;
  }
  // Wakes a reader waiting for queue space, which then sees the new generation and gives up.
  recvSpace_.notify_all();
  if (old) tapClosed(*old, false);
  // Closed outside linkMutex_, so other threads can still query the link state if closing takes
  // time.
  if (old && old->net) old->net->Close();
  sendReady_.notify_all();
  onCleanNetwork();
  // Workers reach this function too, and one that joined itself would never finish; joining is
  // therefore left to the frame thread.
  if (onFrameThread()) reapWorkers();
}

// The exchange lets one caller through per opened link, so the first reported reason is the one
// recorded.
void GameSession::tapClosed(Link& link, bool byServer) {
  if (env_.tap && link.tapOpen.exchange(false)) env_.tap->closed(byServer);
}

// The body must handle its own exceptions, since one leaving the thread ends the process. The done
// flag is shared because the thread may finish before it is listed.
void GameSession::startWorker(std::function<void()> body) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([body = std::move(body), done] {
    body();
    *done = true;
  });
  std::lock_guard lock(workersMutex_);
  workers_.push_back(Worker{std::move(thread), std::move(done)});
}

// Collects only workers whose body has returned, so the joins are brief. They are made after
// workersMutex_ is released.
void GameSession::reapWorkers() {
  std::vector<Worker> finished;
  {
    std::lock_guard lock(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (*it->done) {
        finished.push_back(std::move(*it));
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Worker& w : finished) w.thread.join();
}

}  // namespace kvo
