#pragma once
// The main quest of a character: the quests of assets/gamedata.json ("tasks"), one step at a
// time, advanced by the kills and the talks the step asks for. The client hears of it
// through 40 (the whole quest, at entry and when a quest begins), 41 (the next step) and 43
// (the count so far and where the step's hint stands on the current map). While the first
// quest is below its sixth step the client keeps every entrance shut, so that quest must be
// one a new character can finish on the maps it can reach.
#include <cstdint>

namespace kvo::server {

class World;
struct Player;

namespace quest {

// The step of the first quest from which the client opens the entrances.
inline constexpr int8_t ENTRANCES_OPEN_STEP = 6;

// 40: the whole quest (at entry, before the first map).
void send(World& w, Player& p);
// 43: the count and the hint on the map the player stands on (after every map or zone
// change).
void sendProgress(World& w, Player& p);
// The player killed a monster of that template.
void onKill(World& w, Player& p, int mobTemplate);
// The player spoke to an NPC of that template; true when that talk was the quest's step
// (the NPC has then said its part).
bool onTalk(World& w, Player& p, int npcTemplate);

}  // namespace quest
}  // namespace kvo::server
