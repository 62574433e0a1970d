#pragma once
// Builds a variant's two game sessions wired to its Controller, GameMidlet, GameCanvas and
// Service, and reports their state for --dump-state.
#include <memory>

#include <nlohmann/json.hpp>

#include "protocol/Session_ME.h"
#include "protocol/Session_ME2.h"

namespace kvo {

class Main;

struct VariantSessions {
  std::unique_ptr<Session_ME> main;
  std::unique_ptr<Session_ME2> second;
};

// Sessions whose handler is main.controller(); main.service() sends through them.
VariantSessions makeSessions(Main& main);

// {"main": {...}, "second": {...}}, each with connected, connecting, bytesSent,
// bytesReceived; the main one also with pingMs.
nlohmann::json sessionsDumpState(const Session_ME& main, const Session_ME2& second);

}  // namespace kvo
