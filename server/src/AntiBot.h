#pragma once
// The anti-bot question, per character: when it is asked (on a schedule, or when play looks
// automatic), what it holds back while open (the gains of kills), how the answer is checked
// (each character as it arrives, in order), and the penalty for wrong answers or silence.
// docs/antibot.md states the rules and their numbers. The answer never reaches the log.
//
// A question outlives the connection: a character that leaves with one open is asked again
// (a fresh question) when it comes back.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "AntiBotQuestion.h"
#include "Player.h"
#include "ServerConfig.h"

namespace kvo::server {

class World;

class AntiBot {
 public:
  static constexpr int64_t ANSWER_MS = 120000;      // to answer, else the penalty
  static constexpr int64_t LUNGE_EVERY_MS = 10000;  // the monster lunges while open
  static constexpr int WRONG_ANSWERS = 3;           // wrong whole answers before the penalty
  // The answer's characters come at most one per CHARACTER_MS, BURST at once; the rest is
  // dropped.
  static constexpr int64_t CHARACTER_MS = 100;
  static constexpr int BURST = 8;

  explicit AntiBot(const ServerConfig& config);

  // The world's hooks: the character is on its first map of this session; the connection is
  // gone; a request passed its route's checks; the character killed a monster; the world's
  // tick for a player on a map.
  void entered(World& w, Player& p);
  void gone(const Player& p);
  void request(const Player& p, int8_t command, int64_t now);
  void killed(World& w, Player& p);
  void tick(World& w, Player& p, int64_t now);

  // One character of the answer (-85).
  void answer(World& w, Player& p, uint8_t character);
  // A question is open for the character: its kills bring nothing.
  bool isOpen(const Player& p) const;
  // Asks the character a new question now (replacing one that is open).
  void ask(World& w, Player& p, std::string_view reason);

 private:
  struct Question {
    std::string answer;
    int64_t deadline = 0, nextLunge = 0;
    size_t typed = 0;    // characters of the current attempt
    bool wrong = false;  // the attempt went wrong already
    int wrongAnswers = 0;
    int64_t credit = 0, lastCharacter = 0;  // the rate of characters
    bool floodLogged = false;
  };
  struct Watch {
    std::optional<Question> question;
    std::optional<int64_t> nextScheduled;
    bool askAgain = false;  // the character came back with a question open
    int killsSinceInput = 0;
    int64_t lastInput = 0;
    bool strayLogged = false;
  };

  Watch* watchOf(const Player& p);
  void scheduleNext(Watch& watch, int64_t now) const;
  bool takesCharacter(Question& q, int64_t now) const;
  void answered(World& w, Player& p, Watch& watch);
  void wrongAnswer(World& w, Player& p, Watch& watch);
  void penalise(World& w, Player& p, std::string_view why);

  const ServerConfig& config_;
  AntiBotQuestionMaker maker_;
  std::map<int32_t, Watch> watches_;  // by character id
};

}  // namespace kvo::server
