#pragma once
// Monsters that the map information replaces by dedicated boss objects: templates 70, 71
// and 72, and any monster flagged as a boss. They share the monster record; the kind tells
// the drawing which boss it is.
#include "world/Mob.h"

namespace kvo {

class BossMob : public Mob {
 public:
  enum class Kind { BigBoss, BachTuoc, BigBoss2, NewBoss };
  explicit BossMob(Kind kind) : bossKind(kind) {}
  const Kind bossKind;
};

class BigBoss : public BossMob {
 public:
  BigBoss() : BossMob(Kind::BigBoss) {}
};

class BachTuoc : public BossMob {
 public:
  BachTuoc() : BossMob(Kind::BachTuoc) {}
};

class BigBoss2 : public BossMob {
 public:
  BigBoss2() : BossMob(Kind::BigBoss2) {}
};

class NewBoss : public BossMob {
 public:
  NewBoss() : BossMob(Kind::NewBoss) {}
};

}  // namespace kvo
