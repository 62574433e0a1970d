#pragma once
// Machinery shared by the main and the second game session: one connection at a time over
// an INetTransport, the key exchange, the framing and scrambling (Framing.h), the send queue
// held until the key has arrived, the reader and sender threads, the hand-off of received
// messages to the frame thread and the connection callbacks.
//
// Each attempt gets a fresh Link (transport, key, cursors) stamped with the connection
// generation. Every clean-up raises the generation, so threads of an older link may run on
// for a moment but deliver nothing and report nothing. Network threads touch only atomics
// and the two queues (mutex + condition variable); no handler runs under a lock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/GiaoThucMang.h"
#include "net/INetTransport.h"
#include "wire/FrameDecoder.h"
#include "wire/Framing.h"
#include "protocol/IMessageHandler.h"
#include "protocol/ISession.h"
#include "wire/Message.h"
#include "wire/Scrambler.h"
#include "protocol/SessionHost.h"
#include "protocol/ISessionControl.h"

namespace kvo {

class GameSession : public ISession, public ISessionControl {
 public:
  static constexpr int MAX_PACKET_MOI_KHUNG_HINH = 400;
  static constexpr int MAX_PACKET_LENGTH = kvo::MAX_PACKET_LENGTH;
  // A connection that ends this soon after connecting counts as a failed attempt.
  static constexpr int64_t HAN_KET_NOI_SOM_MS = 500;
  // Least time between two connect calls that act.
  static constexpr int64_t NHIP_NOI_MS = 50;
  // Requests held for the key while connecting (the client type and the login come first),
  // and requests waiting for a sender that a peer which reads nothing keeps blocked.
  static constexpr size_t MAX_GUI_CHO_KHOA = 64;
  static constexpr size_t MAX_GUI = 1024;
  // Received messages waiting for the frame loop: while this many, or this many payload
  // bytes, are queued the reader stops reading the socket and TCP flow control holds the
  // server back.
  static constexpr size_t MAX_NHAN = 4096;
  static constexpr size_t MAX_BYTE_NHAN = size_t{8} << 20;

  GameSession(SessionHost host, bool isMainSession);
  ~GameSession() override;
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  void setHandler(IMessageHandler* handler) { messageHandler = handler; }
  void connect(const std::string& host, int port) override = 0;
  // connected, a transport exists and it is open.
  bool isConnected() const override;
  // Connected over a transport that encrypts (TLS).
  bool isEncrypted() const override;
  bool isConnecting() const override;
  // Queues the message for the sender. Dropped while idle (neither connected nor
  // connecting: no connection will carry it) and beyond MAX_GUI_CHO_KHOA before the key,
  // MAX_GUI after it.
  void sendMessage(Message message) override;
  // Once per GUI pass on the frame thread.
  void update() override = 0;
  // Ends the connection silently: the generation change keeps its threads from reporting.
  void close() override { cleanNetwork(); }
  void cleanNetwork();
  void clearSendingMessage() override;
  bool isCompareIPConnect() const override { return true; }
  int32_t pingMs() const override { return -1; }
  // The client type and package information, through the variant's requests.
  void sendClientInfo() override {
    if (env_.sendClientInfo) env_.sendClientInfo();
  }
  // Closes the connection and joins every worker; derived destructors call it first, so no
  // thread runs into a half-destroyed session. The session stays usable afterwards.
  void shutdown();

  // How this connection's payloads are read (the "long as int" switch).
  ReadOptions& readOptions() const { return *env_.readOptions; }
  const std::shared_ptr<ReadOptions>& sharedReadOptions() const { return env_.readOptions; }

  bool getKeyComplete() const;
  // (sent + received) / 1024 + "." + remainder / 102 + "Kb"
  std::string strRecvByteCount() const;
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // Messages handed to sendMessage / waiting in each queue.
  int count() const { return count_.load(); }
  size_t pendingSend() const;
  size_t pendingReceive() const;

  std::atomic<IMessageHandler*> messageHandler{nullptr};
  std::atomic<bool> isMainSession;
  std::atomic<bool> connected{false};
  std::atomic<bool> connecting{false};
  std::atomic<int> sendByteCount{0};
  std::atomic<int> recvByteCount{0};
  std::atomic<int> connectionGeneration{0};

 protected:
  struct Link;

  // Starts the attempt to host_:port_ over giaoThuc, on a connect thread or, with
  // onCallingThread, right here. logErrors: log "Không nối được ..." on failure.
  void startAttempt(GiaoThucMang giaoThuc, bool onCallingThread, bool logErrors);
  // Hands up to max queued messages to the handler; stops early when the queue is empty.
  void dispatch(int max);
  // Frame-driven reading and sending, for a transport without its own reader thread.
  void bomMangKhongLuong();
  bool dispatchHeld() const;
  void setTarget(const std::string& host, int port);
  bool onFrameThread() const;
  int64_t tick() const;
  std::shared_ptr<Link> currentLink() const;
  // Hook for the main session: extra clean-up (ping state, server-list flag).
  virtual void onCleanNetwork() {}
  // Joins the worker threads that have finished (frame thread only).
  void reapWorkers();
  // Frame thread: a connection whose key has not come within NetConfig::TcpHanChoKetNoiMs
  // fails; with watchSilence, a keyed one that received nothing for NetConfig::HanImLangMs
  // after a request that must be answered (expectAnswer) is lost.
  void checkDeadlines(bool watchSilence);
  // The request just queued gets an answer from a live server (a ping).
  void expectAnswer();
  // Hands the second-server fields of a key message to the variant, on the frame thread;
  // the main session also asks for the second session when the flag is set.
  void deliverKeyInfo();

  SessionHost env_;

 private:
  void networkInit(int generation, const std::string& host, int port, GiaoThucMang giaoThuc,
                   bool logErrors);
  void doConnect(const std::shared_ptr<Link>& link);
  void senderLoop(std::shared_ptr<Link> link);
  void collectorLoop(std::shared_ptr<Link> link);
  // Reads exactly one frame through the link's transport; throws on any read failure.
  std::optional<Frame> readMessage(Link& link, FrameDecoder& decoder);
  // Key message or hand-off; FrameError for an unusable key message.
  void handleFrame(const std::shared_ptr<Link>& link, Frame frame);
  void handleKeyMessage(Link& link, const Frame& frame);
  void onRecieveMsg(Message message, int generation);
  void doSendMessage(Link& link, const Message& message);
  // Sender.Bom: sends what is queued while the key is set (frame-driven transports).
  void sendQueued(Link& link);
  // The peer or the network ended a link that is still current.
  void endConnection(Link& link);
  void startWorker(std::function<void()> body);
  bool isCurrent(const Link& link) const;
  // The tap hears of a link's end once, and only of a link it saw open.
  void tapClosed(Link& link, bool byServer);

  std::string host_;
  int port_ = 0;
  std::atomic<int> count_{0};

  std::mutex keyInfoMutex_;
  std::optional<KeyMessage> keyInfo_;  // received, not yet delivered

  mutable std::mutex linkMutex_;
  std::shared_ptr<Link> link_;

  mutable std::mutex sendMutex_;  // hangDoiGui
  std::condition_variable sendReady_;
  std::deque<Message> hangDoiGui_;

  mutable std::mutex recvMutex_;  // hangDoiNhan
  std::condition_variable recvSpace_;
  std::deque<Message> hangDoiNhan_;
  size_t recvBytes_ = 0;  // payload bytes in hangDoiNhan_

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex workersMutex_;
  std::vector<Worker> workers_;
  std::thread::id frameThread_;
};

}  // namespace kvo
