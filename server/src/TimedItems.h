#pragma once
// Items whose use starts a timed effect (their template has effectSeconds): using one while
// its effect runs is refused; otherwise one is spent and the effect runs for its seconds,
// told to the client with -106 (the template's icon id and the seconds; 0 when it ends). The
// effects are kept with the character and run while it is in the world.
#include <cstdint>

#include "CharacterPlay.h"
#include "Player.h"

namespace kvo::server {

class World;

namespace timed {

// True when a template's use starts a timed effect.
bool isTimedItem(const World& w, int16_t templateId);
// Uses the timed item of that bag slot (not empty, a timed item's).
void use(World& w, Player& p, size_t bagIndex);
// Every running effect with its seconds left (on entering the world).
void sendAll(World& w, Player& p);
// Once a second of the character's: every effect's seconds run down, and an ended one goes.
void step(World& w, Player& p, int64_t now);
// What the running effects add to the damage, in percent.
int32_t damageBonus(const CharacterPlay& play);

}  // namespace timed
}  // namespace kvo::server
