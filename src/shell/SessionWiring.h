#pragma once
// Builds a variant's two game sessions wired to its Controller, GameMidlet, GameCanvas and
// Service, and reports their state for --dump-state.
#include <memory>

#include <nlohmann/json.hpp>

#include "protocol/Service.h"
#include "protocol/Session_ME.h"
#include "protocol/Session_ME2.h"

namespace kvo {

class Main;

struct VariantSessions {
  std::unique_ptr<Session_ME> main;
  std::unique_ptr<Session_ME2> second;
};

// Sessions whose handler is main.controller(); main.service() sends through them. The two
// share one set of read options; the ping answer reaches the main one.
VariantSessions makeSessions(Main& main);

// What the client-type request reports about this variant. The record "clienttype" overrides
// Main.typeClient when it holds a value other than -1.
Service::ClientType clientType(Main& main);

// {"main": {...}, "second": {...}}, each with connected, connecting, bytesSent,
// bytesReceived; the main one also with pingMs.
nlohmann::json sessionsDumpState(const Session_ME& main, const Session_ME2& second);

}  // namespace kvo
