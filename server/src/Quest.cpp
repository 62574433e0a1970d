/*
 * Kill and talk events are checked against the current step of the character's quest; a match ends
 * in advance, which moves the step on, pays the reward after the last one and starts the quest
 * with the next id. The stored state is the id, step and count in play.task, so each entry point
 * looks the template up again and does nothing when there is none.
 */
#include "Quest.h"

#include <algorithm>
#include <cstdlib>

#include "Bag.h"
#include "Combat.h"
#include "World.h"
#include "wire/messages/Play.h"

namespace kvo::server::quest {

namespace {

using formats::TaskStep;
using formats::TaskTemplate;

const TaskTemplate* taskOf(const World& w, const Player& p) { return w.content().task(p.character->play.task.id); }

// A step equal to the number of steps is a valid resting state, kept when no further quest exists,
// so test this before indexing t.steps.
bool finished(const TaskTemplate& t, const QuestProgress& q) { return static_cast<size_t>(q.step) >= t.steps.size(); }

// Keeps the index into step.maps within 0 to 2, whatever gender is stored.
size_t genderOf(const Player& p) { return static_cast<size_t>(std::clamp<int>(p.character->gender, 0, 2)); }

int16_t mapOf(const TaskStep& step, const Player& p) { return step.maps[genderOf(p)]; }

messages::TaskInfo infoOf(const TaskTemplate& t, const Player& p) {
  messages::TaskInfo info;
  info.taskId = t.id;
  info.step = p.character->play.task.step;
  info.name = t.name;
  info.details = t.details;
  for (const auto& s : t.steps) {
    info.steps.push_back({s.text, static_cast<int8_t>(s.npc), mapOf(s, p), s.info});
    info.counts.push_back(s.count);
  }
  return info;
}

// Where the step's hint stands on the player's map: its NPC, or the nearest living monster
// it asks for; 0, 0 elsewhere.
messages::TaskProgress progressOf(const TaskTemplate& t, const Player& p) {
  const auto& q = p.character->play.task;
  messages::TaskProgress progress{q.count, 0, 0};
  if (finished(t, q) || !p.zone) return progress;
  const TaskStep& step = t.steps[static_cast<size_t>(q.step)];
  if (p.zone->map().id != mapOf(step, p)) return progress;
  if (step.npc >= 0) {
    if (const auto* npc = p.zone->map().npc(step.npc)) {
      progress.x = npc->x;
      progress.y = npc->y;
    }
    return progress;
  }
  const Monster* nearest = nullptr;
  // Only the horizontal distance counts, and on a tie the monster met first stays.
  for (const auto& m : p.zone->monsters())
    if (m.alive() && m.templateId == step.mob && (!nearest || std::abs(m.x - p.x) < std::abs(nearest->x - p.x))) nearest = &m;
  if (nearest) {
    progress.x = nearest->x;
    progress.y = nearest->y;
  }
  return progress;
}

void reward(World& w, Player& p, const TaskTemplate& t) {
  auto& play = p.character->play;
  play.gold += t.rewardGold;
  std::string got = std::to_string(t.rewardGold) + " vàng";
  bool full = false;
  for (const auto& [templateId, quantity] : t.rewardItems) {
    // An item that does not fit is skipped while the later ones are still tried; the player is
    // told once, after the loop.
    if (addToBag(play.bag, templateId, quantity, w.content()) < 0) {
      full = true;
      continue;
    }
    got += ", " + std::to_string(quantity) + " " + w.content().items[static_cast<size_t>(templateId)].name;
  }
  combat::sendMoney(p);
  if (!t.rewardItems.empty()) combat::sendBag(w, p);
  w.info(p, "Hoàn thành nhiệm vụ " + t.name + ", nhận " + got);
  if (full) w.info(p, "Hành trang đã đầy, không nhận thêm được vật phẩm");
}

// With three steps, completing step 2 makes the step 3, which finished() takes as the end of the
// quest.
void advance(World& w, Player& p, const TaskTemplate& t) {
  auto& q = p.character->play.task;
  ++q.step;
  q.count = 0;
  p.peer->send(toClient::TASK_NEXT, {});
  if (finished(t, q)) {
    reward(w, p, t);
    // Quests chain by consecutive ids. Without a next one the step stays past the end, and onKill
    // and onTalk then ignore further events.
    if (const auto* next = w.content().task(t.id + 1)) {
      q = {next->id, 0, 0};
      send(w, p);
      sendProgress(w, p);
    }
  } else {
    w.info(p, "Nhiệm vụ: " + t.steps[static_cast<size_t>(q.step)].text);
    sendProgress(w, p);
  }
  w.changed(p);
}

}  // namespace

void send(World& w, Player& p) {
  if (const auto* t = taskOf(w, p)) p.peer->send(toClient::TASK_INFO, messages::encode(infoOf(*t, p)));
}

void sendProgress(World& w, Player& p) {
  if (const auto* t = taskOf(w, p)) p.peer->send(toClient::TASK_PROGRESS, messages::encode(progressOf(*t, p)));
}

void onKill(World& w, Player& p, int mobTemplate) {
  const auto* t = taskOf(w, p);
  auto& q = p.character->play.task;
  if (!t || finished(*t, q)) return;
  const TaskStep& step = t->steps[static_cast<size_t>(q.step)];
  if (step.mob != mobTemplate) return;
  // For a count of 5, kills 1 to 4 report progress and the fifth advances, which resets the count.
  if (++q.count >= step.count) {
    advance(w, p, *t);
    return;
  }
  w.info(p, w.content().mobTemplates[static_cast<size_t>(mobTemplate)].name + ": " + std::to_string(q.count) + "/" +
                std::to_string(step.count));
  sendProgress(w, p);
  w.changed(p);
}

bool onTalk(World& w, Player& p, int npcTemplate) {
  const auto* t = taskOf(w, p);
  const auto& q = p.character->play.task;
  if (!t || finished(*t, q)) return false;
  const TaskStep& step = t->steps[static_cast<size_t>(q.step)];
  if (step.npc != npcTemplate) return false;
  const std::string say = step.say.empty() ? "Tốt lắm!" : step.say;
  myWriter out;
  out.writeShort(static_cast<int16_t>(npcTemplate));
  out.writeUTF(say);
  // Sent before advance, so the NPC's words go out ahead of the next step or the reward.
  p.peer->send(toClient::NPC_CHAT, out.getData().value_or(ByteArray{}));
  advance(w, p, *t);
  return true;
}

}  // namespace kvo::server::quest
