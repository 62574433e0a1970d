#pragma once
// Answers kovara-route's question from the graph and route search of automatic travel.
#include <ostream>

#include "tools/route/RouteCommandLine.h"

namespace kvo {

// Prints the route(s) of the character's graph, without capsule links; returns the exit
// code (1 when the built-in tables do not parse, with the reasons on err).
int runRoute(const RouteOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kvo
