#pragma once
// The magic tree: NPC template 4, whose state the client asks for when the map loads.
#include "world/Npc.h"

namespace kvo {

class MagicTree : public Npc {};

}  // namespace kvo
