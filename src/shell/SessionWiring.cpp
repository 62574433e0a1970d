/*
 * Builds the two sessions of a variant in a fixed order: the hosts are filled with callbacks and
 * shared options, adjustSessions may change them, and then they are moved into the sessions.
 * Afterwards the Controller is set as the handler of both, and the Service is given both to send
 * through. The callbacks hold a reference to Main, which must therefore outlive the sessions.
 */
#include "shell/SessionWiring.h"

#include "platform/Engine.h"
#include "platform/mGraphics.h"
#include "protocol/Controller.h"
#include "wire/DataInputStream.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/GameMidlet.h"
#include "shell/Main.h"
#include "shell/Management.h"
#include "storage/Rms.h"
#include "text/mResources.h"

namespace kvo {
namespace {

#if defined(__ANDROID__)
constexpr const char* PLATFORM_NAME = "Android";
#else
constexpr const char* PLATFORM_NAME = "Linux";
#endif

}  // namespace

Service::ClientType clientType(Main& main) {
  Service::ClientType c;
  const int stored = main.rms().loadRMSInt("clienttype");
  // A stored value is also written back to main.typeClient, so it stays in force after this call.
  if (stored != -1) main.typeClient = stored;
  c.typeClient = static_cast<int8_t>(main.typeClient);
  c.zoomLevel = static_cast<int8_t>(main.g().zoomLevel);
  c.w = main.gameCanvas().w;
  c.h = main.gameCanvas().h;
  c.isTouch = main.gameCanvas().isTouch;
  c.platform = PLATFORM_NAME;
  c.version = main.midlet() ? main.midlet()->VERSION : GameMidlet::DEFAULT_VERSION;
  // The resource is optional: when it cannot be opened, c.info keeps its initial value.
  if (auto info = DataInputStream::getResourceAsStream(main.engine().resourcesDir(), "/info")) {
    c.info = info->r.buffer;
  }
  return c;
}

namespace {

SessionHost commonHost(Main& main) {
  SessionHost host;
  // Both hosts point at the same flag inside the Controller, so setting it concerns both sessions,
  // and the Controller must outlive them.
  host.isStopReadMessage = &main.controller().isStopReadMessage;
  host.storeSecondServer = [&main](const KeyMessage& key) {
    // The midlet is looked up when the key message arrives; without one the second server's
    // address is dropped.
    if (GameMidlet* midlet = main.midlet()) {
      midlet->IP2 = key.IP2;
      midlet->PORT2 = key.PORT2;
      midlet->isConnect2 = key.isConnect2;
    }
  };
  return host;
}

// Each value is loaded on its own, so a dump taken during traffic may mix slightly different
// moments.
nlohmann::json baseState(const GameSession& s) {
  return {{"connected", s.connected.load()},
          {"connecting", s.connecting.load()},
          {"encrypted", s.isEncrypted()},
          {"bytesSent", s.sendByteCount.load()},
          {"bytesReceived", s.recvByteCount.load()}};
}

}  // namespace

VariantSessions makeSessions(Main& main) {
  SessionHost mainHost = commonHost(main);
  mainHost.readOptions = std::make_shared<ReadOptions>();
  mainHost.connect2 = [&main] { main.gameCanvas().connect2(); };
  mainHost.sendClientInfo = [&main] {
    main.service().setClientType(clientType(main));
    main.service().androidPack();
  };
  SessionHost secondHost = commonHost(main);
  secondHost.readOptions = mainHost.readOptions;
  secondHost.sendClientInfo = [&main] {
    main.service().setClientType2(clientType(main));
    main.service().androidPack2();
  };

  // Must come before the moves below, since later changes to these hosts would not reach the
  // sessions. Tabs count from 0 in main.info() but from 1 for the callback: tab 0 is passed as 1.
  if (const auto& adjust = main.management().adjustSessions) {
    adjust(static_cast<int>(main.info().tab) + 1, mainHost, secondHost);
  }

  VariantSessions sessions{std::make_unique<Session_ME>(std::move(mainHost)),
                           std::make_unique<Session_ME2>(std::move(secondHost))};
  sessions.main->setHandler(&main.controller());
  sessions.second->setHandler(&main.controller());

  // The session in use when the answer arrives (a test may have put stand-ins in).
  main.controller().setPong([&main] {
    // A session of another type makes the cast null, and the answer is ignored.
    if (auto* session = dynamic_cast<Session_ME*>(&main.session())) session->nhanPong();
  });

  Service& service = main.service();
  // The Service gets plain pointers. They stay valid when the result is returned, because only the
  // unique_ptrs move, but the caller must keep the sessions alive while the Service uses them.
  service.setSession(sessions.main.get());
  service.setSecondSession(sessions.second.get());
  return sessions;
}

nlohmann::json sessionsDumpState(const Session_ME& main, const Session_ME2& second) {
  nlohmann::json mainState = baseState(main);
  mainState["pingMs"] = main.pingMs();
  return {{"main", mainState}, {"second", baseState(second)}};
}

}  // namespace kvo
