#pragma once
// The bag of a character: putting items in (stacks first, then the first empty slot), how its
// slots travel (item records with the template's options) and what the restorative rule
// sees of them.
#include <cstdint>
#include <vector>

#include "CharacterPlay.h"
#include "wire/messages/ItemRecord.h"
#include "world/formats/FightRules.h"
#include "world/formats/GameContent.h"

namespace kvo::server {

// Puts `quantity` items of the template into the bag: onto a stack of the same template with
// room for all of them, else into the first empty slot. The slot's index, or -1 when the bag
// is full (nothing changes then).
int addToBag(std::vector<BagItem>& bag, int16_t templateId, int32_t quantity, const formats::GameContent& content);
// The slot as an item record: template, quantity and the template's options.
messages::ItemRecord itemRecordOf(const BagItem& slot, const formats::GameContent& content);
std::vector<messages::ItemRecord> bagRecords(const std::vector<BagItem>& bag, const formats::GameContent& content);
// The slots as the restorative rule sees them.
std::vector<formats::BagSlot> restorativeView(const std::vector<BagItem>& bag, const formats::GameContent& content);
// The first slot holding that template, or -1.
int findInBag(const std::vector<BagItem>& bag, int16_t templateId);

}  // namespace kvo::server
