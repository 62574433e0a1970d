/*
 * Creates the own character and its companions on first request; the me flag is set only when
 * myCharz does the creating.
 */
#include "world/World.h"

namespace kvo {

namespace {
std::shared_ptr<Char> ensure(std::shared_ptr<Char>& c) {
  if (!c) c = std::make_shared<Char>();
  return c;
}
}  // namespace

std::shared_ptr<Char> World::myCharz() {
  if (!myChar) ensure(myChar)->me = true;
  return myChar;
}
std::shared_ptr<Char> World::myPetz() { return ensure(myPet); }
std::shared_ptr<Char> World::MyPet2z() { return ensure(myPet2); }

}  // namespace kvo
