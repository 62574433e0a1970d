// Controller.onMessage with random commands and payloads on a variant that has characters,
// monsters, NPCs, ground items and an inventory: no crash, every failure reported, and the
// next message still handled.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "automation/ModFunc.h"
#include "fuzz/world/fuzz_variant.h"
#include "protocol/Controller.h"
#include "wire/Message.h"
#include "shell/Main.h"
#include "world/MapState.h"
#include "world/World.h"

namespace {

// The same small world before every input.
void seed(kvo::Main& main) {
  kvo::MapState& gs = main.mapState();
  gs.resetAllvector();
  gs.textTime.clear();
  auto me = main.world().myCharz();
  me->charID = 1;
  me->cx = me->cy = 100;
  for (int i = 0; i < 4; ++i) {
    auto c = std::make_shared<kvo::Char>();
    c->charID = 10 + i;
    gs.vCharInMap.addElement(c);
    auto m = std::make_shared<kvo::Mob>();
    m->mobId = 20 + i;
    m->status = i % 2 ? kvo::Mob::MA_WALK : kvo::Mob::MA_INHELL;
    gs.vMob.addElement(m);
    auto n = std::make_shared<kvo::Npc>();
    n->npcId = 30 + i;
    gs.vNpc.addElement(n);
    gs.vItemMap.addElement(std::make_shared<kvo::ItemMap>(-1, 40 + i, nullptr, 0, 0, 0));
  }
  me->arrItemBag.assign(3, std::make_shared<kvo::Item>());
}

}  // namespace

// Input: messages as [command][length][payload bytes], the last one taking what is left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvo::Main& main = kvo::fuzz::variant();
  seed(main);
  kvo::ReadOptions options;
  options.longAsInt = size > 0 && (data[0] & 0x80);
  main.controller().setStage(kvo::Stage::InGame);  // every row is open
  size_t at = 0;
  while (at + 2 <= size) {
    auto command = static_cast<int8_t>(data[at]);
    size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    kvo::ByteArray payload(data + at + 2, data + at + 2 + length);
    kvo::Message msg(command, std::move(payload), &options);
    main.controller().onMessage(msg);
    at += 2 + length;
  }
  return 0;
}
