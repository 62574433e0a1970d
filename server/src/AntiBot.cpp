/*
 * Decides when a character must answer a question and judges the reply. State sits in watches_:
 * entered() sets an entry up, request() and killed() measure how long play goes on without a
 * person's input, and tick() drives schedule, deadline and lunges. ask() opens a question,
 * answer() takes its characters, and a full attempt ends in answered() or wrongAnswer(). Too many
 * wrong answers or a missed deadline lead through penalise() back to ask(), so only a right answer
 * closes a question.
 */
#include "AntiBot.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "World.h"
#include "wire/messages/AntiBot.h"

namespace kvo::server {

namespace {

// Requests only a person at the controls makes: talking, NPC menus and text boxes, zones,
// other players and trade. Moves, attacks, skills, items, pick-ups, beans, map changes and
// downloads are what automatic play sends too.
constexpr std::array OWN_INPUT = {
    toServer::CHAT,         toServer::CHAT_PLAYER,  toServer::CHAT_GLOBAL,    toServer::OPEN_MENU,
    toServer::CONFIRM_MENU, toServer::MENU,         toServer::MENU_ID,        toServer::TEXT_BOX,
    toServer::CLIENT_INPUT, toServer::CHANGE_ZONE,  toServer::OPEN_ZONE_LIST, toServer::PLAYER_INFO,
    toServer::FRIEND,       toServer::ADD_FRIEND,   toServer::TRADE,          toServer::ACCEPT_TRADE_INVITE,
};

std::string who(const Player& p) { return p.peer->label() + ": " + p.character->name; }

void sendHome(World& w, Player& p) {
  const auto& home = *w.worldData().map(w.worldData().homeMap(p.character->gender));
  w.placeOnMap(p, home.id, static_cast<int16_t>(home.pxw() / 2), static_cast<int16_t>(home.groundY()), 0);
}

}  // namespace

AntiBot::AntiBot(const ServerConfig& config) : config_(config), maker_(config.antiBotSeed) {}

AntiBot::Watch* AntiBot::watchOf(const Player& p) {
  if (!p.character) return nullptr;
  const auto found = watches_.find(p.character->id);
  return found == watches_.end() ? nullptr : &found->second;
}

bool AntiBot::isOpen(const Player& p) const {
  if (!p.character) return false;
  const auto found = watches_.find(p.character->id);
  return found != watches_.end() && found->second.question.has_value();
}

void AntiBot::scheduleNext(Watch& watch, int64_t now) const {
  // Clearing first means a setting of zero or below leaves no schedule; 10 minutes gives now +
  // 600000.
  watch.nextScheduled.reset();
  if (config_.antiBotEveryMinutes > 0) watch.nextScheduled = now + config_.antiBotEveryMinutes * 60000LL;
}

void AntiBot::entered(World& w, Player& p) {
  const int64_t now = w.now();
  Watch& watch = watches_[p.character->id];
  watch.killsSinceInput = 0;
  watch.lastInput = now;
  watch.strayLogged = false;
  scheduleNext(watch, now);
  if (config_.antiBotNow) watch.nextScheduled = now;
  // The new question is left to tick(), which looks at askAgain before the deadline, so time spent
  // away is not punished.
  watch.askAgain = watch.question.has_value();
}

void AntiBot::gone(const Player& p) {
  const auto found = p.character ? watches_.find(p.character->id) : watches_.end();
  if (found != watches_.end() && !found->second.question) watches_.erase(found);
}

void AntiBot::request(const Player& p, int8_t command, int64_t now) {
  if (std::find(OWN_INPUT.begin(), OWN_INPUT.end(), command) == OWN_INPUT.end()) return;
  if (Watch* watch = watchOf(p)) {
    watch->killsSinceInput = 0;
    watch->lastInput = now;
  }
}

void AntiBot::killed(World& w, Player& p) {
  Watch* watch = watchOf(p);
  if (!watch || watch->question || config_.antiBotKills <= 0) return;
  // Both limits must be met: enough kills since the last input of the player's own, and enough
  // time since it. A quick run of kills alone asks nothing.
  if (++watch->killsSinceInput >= config_.antiBotKills && w.now() - watch->lastInput >= config_.antiBotQuietMs)
    ask(w, p, std::to_string(watch->killsSinceInput) + " kills without input of its own");
}

void AntiBot::tick(World& w, Player& p, int64_t now) {
  Watch* watch = watchOf(p);
  if (!watch || !p.zone) return;
  if (!watch->question) {
    if (watch->nextScheduled && now >= *watch->nextScheduled) ask(w, p, "schedule");
    return;
  }
  Question& q = *watch->question;
  if (watch->askAgain) {
    watch->askAgain = false;
    ask(w, p, "came back with a question open");
  } else if (now >= q.deadline) {
    penalise(w, p, "no answer in time");
  } else if (now >= q.nextLunge) {
    // Counted from now rather than from the missed time, so a late tick sends one lunge and not a
    // series.
    q.nextLunge = now + LUNGE_EVERY_MS;
    p.peer->send(toClient::ANTI_BOT, ByteArray{toClient::antiBot::LUNGE});
  }
}

void AntiBot::ask(World& w, Player& p, std::string_view reason) {
  const int64_t now = w.now();
  Watch& watch = watches_[p.character->id];
  AntiBotQuestion made = maker_.next();
  Question q;
  q.answer = std::move(made.answer);
  q.deadline = now + ANSWER_MS;
  q.nextLunge = now + LUNGE_EVERY_MS;
  q.credit = BURST * CHARACTER_MS;
  q.lastCharacter = now;
  // Replacing the whole Question also clears the attempt and the wrong-answer count. The schedule
  // goes off below until answered() or entered() sets it again.
  watch.question = std::move(q);
  watch.nextScheduled.reset();
  const messages::AntiBotQuestion message{ByteArray(made.png.begin(), made.png.end()), made.keys};
  p.peer->send(toClient::ANTI_BOT, messages::encodeSub(toClient::antiBot::NEW_QUESTION, message));
  w.log().info(who(p) + " is asked the anti-bot question (" + std::string(reason) + ")");
}

// Credit is counted in milliseconds, with a ceiling of 8 * 100 = 800 and a price of 100 per
// character. Eight at once use it up and a ninth in the same millisecond is dropped; 100 ms later
// one more passes. Dropped characters cost nothing.
bool AntiBot::takesCharacter(Question& q, int64_t now) const {
  q.credit = std::min<int64_t>(BURST * CHARACTER_MS, q.credit + (now - q.lastCharacter));
  q.lastCharacter = now;
  if (q.credit < CHARACTER_MS) return false;
  q.credit -= CHARACTER_MS;
  return true;
}

void AntiBot::answer(World& w, Player& p, uint8_t character) {
  Watch* watch = watchOf(p);
  if (!watch || !watch->question) {
    if (watch && !watch->strayLogged) w.log().debug(who(p) + " answers with no anti-bot question open; ignored");
    if (watch) watch->strayLogged = true;
    return;
  }
  Question& q = *watch->question;
  if (!takesCharacter(q, w.now())) {
    if (!q.floodLogged) w.log().warn(who(p) + " sends anti-bot characters too fast; the excess is dropped");
    q.floodLogged = true;
    return;
  }
  // A line feed starts the attempt over, so a typo costs nothing.
  if (character == '\n' || character == '\r') {
    q.typed = 0;
    q.wrong = false;
    return;
  }
  // A mismatch is only noted; the verdict waits for the full length, so the player is not told
  // which character was wrong. typed stays below the answer's size here, because a full attempt
  // resets it or ends the question.
  if (static_cast<char>(std::toupper(character)) != q.answer[q.typed]) q.wrong = true;
  if (++q.typed < q.answer.size()) return;
  if (q.wrong)
    wrongAnswer(w, p, *watch);
  else
    answered(w, p, *watch);
}

void AntiBot::answered(World& w, Player& p, Watch& watch) {
  // This destroys the Question, so the reference answer() holds must not be used from here on.
  watch.question.reset();
  watch.killsSinceInput = 0;
  watch.lastInput = w.now();
  scheduleNext(watch, w.now());
  p.peer->send(toClient::ANTI_BOT, ByteArray{toClient::antiBot::OVER});
  w.info(p, "Trả lời đúng, chúc bạn chơi vui");
  w.log().info(who(p) + " answers the anti-bot question");
}

void AntiBot::wrongAnswer(World& w, Player& p, Watch& watch) {
  Question& q = *watch.question;
  q.typed = 0;
  q.wrong = false;
  ++q.wrongAnswers;
  w.log().info(who(p) + " gives a wrong anti-bot answer (" + std::to_string(q.wrongAnswers) + " of " +
               std::to_string(WRONG_ANSWERS) + ")");
  if (q.wrongAnswers >= WRONG_ANSWERS) {
    penalise(w, p, std::to_string(WRONG_ANSWERS) + " wrong answers");
    // penalise() has put a new Question in place with its count at zero, so the remaining tries
    // must not be worked out from q.
    return;
  }
  w.info(p, "Sai rồi, còn " + std::to_string(WRONG_ANSWERS - q.wrongAnswers) + " lần trả lời");
}

// Home, and a fresh question: nothing is gained until someone answers.
void AntiBot::penalise(World& w, Player& p, std::string_view why) {
  w.log().info(who(p) + " fails the anti-bot question (" + std::string(why) + "): sent home");
  sendHome(w, p);
  w.info(p, "Bạn chưa trả lời câu hỏi, bị đưa về nhà");
  // The new deadline keeps the next tick from punishing again; a player who stays silent is sent
  // home about every two minutes.
  ask(w, p, "after a failed one");
}

}  // namespace kvo::server
