/*
 * Answers the questions of a graph build from plain fields and records what is asked of the game,
 * so a test can set up a character, bag and map without a running client. The queries read the
 * fields directly, and the two actions append to lists: capsules to used, messages to infos. Using
 * a capsule also lowers showPanelMapTrans. The base is a template parameter so that a fake of a
 * wider interface can inherit the same fields and answers.
 */
#pragma once
// The game around a graph build, as plain fields a test sets.
#include <set>
#include <string>
#include <vector>

#include "automation/XmapGame.h"

namespace kvo::test {

// Base: XmapGame, or an interface built on it (the fake travel game).
template <class Base = XmapGame>
struct FakeXmapGameOf : Base {
  using Capsule = XmapGame::Capsule;
  int charGender = 0;
  int taskId = 0;
  bool dead = false;
  std::set<int> bag;  // item template ids
  bool useVip = true, useNormal = true;
  // Lowered by useCapsule and raised by nothing here, so a test that goes on afterwards sets it
  // again itself.
  bool showPanelMapTrans = true;
  std::vector<std::string> capsuleNames;
  int capsuleReturn = -1;
  int mapId = 0;
  std::string mapName = "Làng Mây Khởi";
  size_t mapNameCount = 165;
  // Time stands still until a test changes this.
  int64_t now = 0;
  std::vector<Capsule> used;
  std::vector<std::string> infos;

  int gender() const override { return charGender; }
  int mainTaskId() const override { return taskId; }
  bool isMyCharDie() const override { return dead; }
  bool hasBagItem(int itemTemplateId) const override { return bag.count(itemTemplateId) > 0; }
  bool isUseCapsule(Capsule capsule) const override { return capsule == Capsule::Vip ? useVip : useNormal; }
  void useCapsule(Capsule capsule) override {
    used.push_back(capsule);
    showPanelMapTrans = false;
  }
  bool isShowPanelMapTrans() const override { return showPanelMapTrans; }
  std::vector<std::string> capsuleMapNames() const override { return capsuleNames; }
  int idMapCapsuleReturn() const override { return capsuleReturn; }
  int currentMapId() const override { return mapId; }
  std::string currentMapName() const override { return mapName; }
  size_t gameMapNameCount() const override { return mapNameCount; }
  int64_t currentTimeMillis() const override { return now; }
  void addInfo(const std::string& text) override { infos.push_back(text); }
};

using FakeXmapGame = FakeXmapGameOf<>;

}  // namespace kvo::test
