#pragma once
// A full map for the benchmarks of the game screen's step: one headless variant in play on a
// flat map of 200 tiles and a 640 x 360 canvas, the own character standing on the ground at
// x 400 with 1000 HP and KI, what it sends recorded and the log silent; then the other players
// and monsters a benchmark asks for, lined up around the own character.
#include <cstdint>
#include <memory>
#include <string>

#include "game/FeatureRegistry.h"
#include "game/Fighting.h"
#include "platform/Engine.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "shell/support/HeadlessVariant.h"
#include "world/MapState.h"
#include "world/World.h"
#include "world/support/MotionGrid.h"

namespace kvo::bench {

struct FullMap {
  static constexpr int OTHERS = 49, MOBS = 100, MAP_TILES = 200;
  static constexpr int32_t GROUND = test::GROUND_Y, OWN_X = 400;

  FullMap() {
    mSystem::setLogSink([](std::string_view) {});
    Main& m = main();
    m.service().setSession(&sent);
    m.controller().setStage(Stage::InGame);
    test::loadGrid(m, test::flatGround(MAP_TILES));
    m.gameCanvas().setCanvasSize(640, 360);
    auto me = m.world().myCharz();
    me->cx = me->cxSend = OWN_X;
    me->cy = me->cySend = GROUND;
    me->cMP = me->cMPFull = me->cHP = me->cHPFull = 1000;
  }
  ~FullMap() { mSystem::setLogSink({}); }
  FullMap(const FullMap&) = delete;
  FullMap& operator=(const FullMap&) = delete;

  Main& main() { return *v.main; }

  // Other players with char ids from 2, 16 px apart from x 300, each with its own HP.
  void addOthers(int count = OTHERS) {
    MapState& lists = main().mapState();
    for (int i = 0; i < count; ++i) {
      auto c = std::make_shared<Char>();
      c->charID = i + 2;
      c->cx = 300 + i * 16;
      c->cy = GROUND;
      c->cHP = c->cHPFull = 1000 + i;
      c->cName = "Người " + std::to_string(i);
      lists.vCharInMap.addElement(c);
    }
  }

  // Walking monsters with ids from 0, 8 px apart from x 296, each with `hp`.
  void addMobs(int64_t hp, int count = MOBS) {
    MapState& lists = main().mapState();
    for (int i = 0; i < count; ++i) {
      auto mob = std::make_shared<Mob>();
      mob->mobId = i;
      mob->x = 296 + i * 8;
      mob->y = GROUND;
      mob->hp = mob->maxHp = hp;
      mob->status = Mob::MA_WALK;
      lists.vMob.addElement(mob);
    }
  }

  // Forgets what was sent so far (a step's requests are counted alone).
  void clearSent() {
    sent.commands.clear();
    sent.payloads.clear();
  }

  // An attack skill of 40 px (30 up and down), selected by the own character.
  std::shared_ptr<Skill> giveAttackSkill(int32_t coolDown) {
    auto tmpl = std::make_shared<SkillTemplate>();
    tmpl->type = Fighting::TYPE_ATTACK;
    auto skill = std::make_shared<Skill>();
    skill->template_ = tmpl;
    skill->dx = 40;
    skill->dy = 30;
    skill->point = 1;
    skill->coolDown = coolDown;
    main().world().myCharz()->myskill = skill;
    return skill;
  }

  // One fixed step of game time (20 ms), its requests counted alone.
  void step() {
    clearSent();
    v.engine->advanceClock(Engine::FIXED_STEP_MS);
    main().gameScr().update();
  }
  // One frame of play: the step, then the draw with the overlays.
  void stepAndDraw() {
    step();
    draw(true);
  }
  // The headless draw of the game screen, with the features' overlays when asked.
  void draw(bool overlays) {
    Main& m = main();
    mGraphics& g = m.g();
    g.xoaDanhSachLenh();
    m.gameScr().paint(g);
    if (overlays) m.features().paintOverlays(g);
    v.engine->present(g);
    g.reset();
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
};

}  // namespace kvo::bench
