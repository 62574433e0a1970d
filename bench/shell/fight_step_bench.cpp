// One game screen step of the client in a full map's fight: 49 other players and 100
// monsters, with what the server sends in 20 ms of the fight of the server's fight benchmark
// (50 players hitting as often as their skills cool down, the monsters hitting back, every hit
// broadcast): a skill of another player, a hit on a monster and a monster's blow each step,
// and a fifth more of each every fourth step; the own character fires as often as its skill
// allows. "share_of_20ms" is the time of the messages' dispatch and the step as a share of the
// 20 ms fixed step. Baseline in the same run: the step of the same map with no fight. The last
// adds the headless draw (the fighting HUD included).
#include <benchmark/benchmark.h>

#include "support/StepShare.h"

#include <memory>
#include <string>

#include "game/Fighting.h"
#include "platform/Engine.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "shell/support/HeadlessVariant.h"
#include "wire/Commands.h"
#include "wire/Message.h"
#include "wire/messages/Fight.h"
#include "world/MapState.h"
#include "world/World.h"
#include "world/formats/GameContent.h"
#include "world/support/MotionGrid.h"

namespace kvo {
namespace {

namespace toClient = cmd::toClient;
constexpr int OTHERS = 49, MOBS = 100, MAP_TILES = 200;
constexpr int32_t GROUND = test::GROUND_Y;
constexpr int OWN_FIRE_EVERY = 40;  // steps: the skill's 800 ms

struct FightMap {
  explicit FightMap(bool fighting) : fighting_(fighting) {
    mSystem::setLogSink([](std::string_view) {});
    Main& m = *v.main;
    m.service().setSession(&sent);
    m.controller().setStage(Stage::InGame);
    test::loadGrid(m, test::flatGround(MAP_TILES));
    m.gameCanvas().setCanvasSize(640, 360);
    MapState& lists = m.mapState();
    lists.skillPaints = formats::GameContent::builtin().tables.skillPaints;
    auto me = m.world().myCharz();
    me->cx = me->cxSend = 400;
    me->cy = me->cySend = GROUND;
    me->cMP = me->cMPFull = me->cHP = me->cHPFull = 1000;
    auto tmpl = std::make_shared<SkillTemplate>();
    tmpl->type = Fighting::TYPE_ATTACK;
    auto skill = std::make_shared<Skill>();
    skill->template_ = tmpl;
    skill->dx = 40;
    skill->dy = 30;
    skill->point = 1;
    skill->coolDown = 800;
    me->myskill = skill;
    m.gameScr().loadCamera(false, -1, -1);
    for (int i = 0; i < OTHERS; ++i) {
      auto c = std::make_shared<Char>();
      c->charID = i + 2;
      c->cx = 300 + i * 16;
      c->cy = GROUND;
      c->cHP = c->cHPFull = 1000;
      c->cName = "Người " + std::to_string(i);
      lists.vCharInMap.addElement(c);
    }
    for (int i = 0; i < MOBS; ++i) {
      auto mob = std::make_shared<Mob>();
      mob->mobId = i;
      mob->x = 296 + i * 8;
      mob->y = GROUND;
      mob->hp = mob->maxHp = int64_t{1} << 40;
      mob->status = Mob::MA_WALK;
      lists.vMob.addElement(mob);
    }
    me->FocusManualTo(lists.vMob.elementAt(13));
  }
  ~FightMap() { mSystem::setLogSink({}); }

  void dispatch(int8_t command, const ByteArray& payload) {
    Message msg(command, payload, &options);
    v.main->controller().onMessage(msg);
  }
  // What the server sends in one step of the fight.
  void serverStep() {
    ++tick;
    const int rounds = tick % 4 == 0 ? 2 : 1;
    for (int r = 0; r < rounds; ++r) {
      const int who = (tick * 7 + r) % OTHERS, mob = (tick * 3 + r) % MOBS;
      dispatch(toClient::SKILL_USE, messages::encode(messages::SkillOnMobs{who + 2, 0, {static_cast<uint8_t>(mob)}}));
      dispatch(toClient::MOB_HIT, messages::encode(messages::MobHit{static_cast<uint8_t>(mob), (int64_t{1} << 40) - tick, 21, tick % 20 == 0, -1},
                                                  messages::LongWidth::Eight));
      dispatch(toClient::MOB_ATTACK_CHAR,
               messages::encode(messages::MobAttack{static_cast<uint8_t>(mob), who + 2, 1000 - tick % 500, {}},
                                messages::LongWidth::Eight, true));
    }
  }
  void step() {
    Main& m = *v.main;
    sent.commands.clear();
    sent.payloads.clear();
    if (fighting_) {
      serverStep();
      if (tick % OWN_FIRE_EVERY == 0) {
        m.world().myCharz()->myskill->lastTimeUseThisSkill = 0;
        m.fighting().doFire(false, true);
      }
    } else {
      ++tick;
    }
    m.gameScr().update();
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
  ReadOptions options;
  int tick = 0;

 private:
  bool fighting_;
};

using bench::shareOfFixedStep;

void BM_StepFullMapNoFight(benchmark::State& state) {
  FightMap map(false);
  for (auto _ : state) map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapNoFight);

// The fight is really under way: numbers rise, others paint their skills, the own attack
// leaves.
bool fightUnderWay(FightMap& map) {
  int attacks = 0;
  bool painting = false;
  for (int i = 0; i < 2 * OWN_FIRE_EVERY; ++i) {
    map.step();
    attacks += map.sent.count(cmd::toServer::ATTACK_MOBS);
    for (const auto& c : map.v.main->mapState().vCharInMap) painting = painting || c->skillPaint != nullptr;
  }
  return attacks > 0 && painting && !map.v.main->gameScr().floaters.empty();
}

void BM_StepFullMapFight(benchmark::State& state) {
  FightMap map(true);
  if (!fightUnderWay(map)) {
    state.SkipWithError("the fight is not under way");
    return;
  }
  for (auto _ : state) map.step();
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepFullMapFight);

void BM_StepAndHeadlessDrawFullMapFight(benchmark::State& state) {
  FightMap map(true);
  Main& m = *map.v.main;
  mGraphics& g = m.g();
  for (auto _ : state) {
    map.step();
    g.xoaDanhSachLenh();
    m.gameScr().paint(g);
    map.v.engine->present(g);
    g.reset();
  }
  shareOfFixedStep(state);
}
BENCHMARK(BM_StepAndHeadlessDrawFullMapFight);

}  // namespace
}  // namespace kvo
