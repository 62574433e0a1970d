#pragma once
// What a game session needs from the variant it belongs to. Main wires the real ones; tests
// wire their own. Every member may stay empty: the defaults work without a variant.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "net/GiaoThucMang.h"
#include "net/INetTransport.h"
#include "wire/Framing.h"
#include "wire/record/SessionTap.h"
#include "wire/Message.h"

namespace kvo {

struct SessionHost {
  // Makes the transport of one attempt; default: WsTransport for WSS, else TcpTransport.
  std::function<std::unique_ptr<INetTransport>(GiaoThucMang)> taoDuongTruyen;
  // True on the frame thread; default: the thread that created the session.
  std::function<bool()> isFrameThread;
  // Dispatch hold (Controller.isStopReadMessage); none: never held.
  std::atomic<bool>* isStopReadMessage = nullptr;
  // How received payloads are read; the variant's two sessions share one. None: the
  // session makes its own.
  std::shared_ptr<ReadOptions> readOptions;
  // The key message named a second server (store it as GameMidlet.IP2/PORT2/isConnect2).
  // Called on the frame thread, in the pass after the key message arrived.
  std::function<void(const KeyMessage&)> storeSecondServer;
  // Main session only, right after storeSecondServer: the key message asked for the second
  // session (GameCanvas.connect2).
  std::function<void()> connect2;
  // ISessionControl::sendClientInfo: the client type and package requests.
  std::function<void()> sendClientInfo;
  // ServerListScreen.testConnect and ServerListScreen.ipSelect (main session only).
  std::function<void(int)> setTestConnect;
  std::function<int()> ipSelect;
  // System tick count in ms, the clock of the 500 ms rule; default: the steady clock.
  std::function<int64_t()> tickCount;
  // Sees every message and connection event (kovara --record); none: nothing is recorded.
  std::shared_ptr<record::SessionTap> tap;
};

}  // namespace kvo
