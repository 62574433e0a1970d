// Bag, body, storage box and shop contents, and the companions' records.
#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "wire/messages/Companion.h"

namespace kvo::handlers {

namespace {

// Action 2 of -36 and -35: a slot's quantity; 0 empties it.
void setQuantity(HandlerContext& c, std::vector<std::shared_ptr<Item>>& list, Message& msg, bool isBag) {
  int8_t index = in(msg).readByte();
  int32_t quantity = in(msg).readInt();
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  auto& slot = list[static_cast<size_t>(index)];
  if (!slot) return;
  if (isBag && slot->type() == Item::TYPE_DAUTHAN && quantity < slot->quantity)
    mapState(c).hpPotion -= slot->quantity - quantity;
  slot->quantity = quantity;
  if (quantity == 0) slot.reset();
}

}  // namespace

// -36: the bag (0: all of it, 2: one slot's quantity).
void bag(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int8_t action = in(msg).readByte();
  if (action == 0) {
    readItemsInto(c, msg, in(msg).readUnsignedByte(), mine->arrItemBag);
    mapState(c).hpPotion = countHpPotion(*mine);
  } else if (action == 2) {
    setQuantity(c, mine->arrItemBag, msg, true);
  }
}

// -37: the body items.
void body(HandlerContext& c, Message& msg) {
  if (in(msg).readByte() != 0) return;
  auto mine = me(c);
  mine->head = in(msg).readShort();
  readItemsInto(c, msg, in(msg).readUnsignedByte(), mine->arrItemBody);
  applyBodyParts(*mine);
}

// -35: the storage box (0: all of it, 1: open the box panel, 2: one slot's quantity).
void box(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  int8_t action = in(msg).readByte();
  if (action == 0) {
    readItemsInto(c, msg, in(msg).readUnsignedByte(), mine->arrItemBox);
  } else if (action == 1) {
    world(c).boxMode = in(msg).readByte();
    ui(c).panel = "box";
  } else if (action == 2) {
    setQuantity(c, mine->arrItemBox, msg, false);
  }
}

namespace {

// The price fields of one shop item, by shop type.
void readShopPrice(Message& msg, int8_t shopType, Item& item) {
  myReader& r = in(msg);
  switch (shopType) {
    case 0:
    case 8:
      item.buyCoin = r.readInt();
      item.buyGold = r.readInt();
      break;
    case 1:
      item.powerRequire = r.readLong();
      break;
    case 2:
      item.itemId = r.readShort();
      item.buyCoin = r.readInt();
      item.buyGold = r.readInt();
      item.buyType = r.readByte();
      item.quantity = r.readInt();
      if (item.quantity < 0) throw StreamError("a chest entry of " + std::to_string(item.quantity) + " items");
      item.isMe = r.readByte() != 0;
      break;
    case 3:
      item.isBuySpec = true;
      item.iconSpec = r.readShort();
      item.buySpec = r.readInt();
      break;
    case 4:
      item.reason = r.readUTF();
      break;
    default:
      break;
  }
  // A price below nothing is no price: the entry is shown as not for sale.
  int32_t* amounts[] = {&item.buyCoin, &item.buyGold, &item.buySpec, &item.quantity};
  bool absurd = false;
  for (int32_t* a : amounts) {
    if (*a >= 0) continue;
    absurd = true;
    *a = 0;
  }
  if (absurd) mSystem::logLoiNong("Controller.shop", "negative price or count in the shop list");
}

}  // namespace

// -44: shop contents by tab; the shop panel opens.
void shop(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  auto mine = me(c);
  const ItemTemplates& templates = world(c).itemTemplates;
  int8_t type = r.readByte();
  int tabs = r.readUnsignedByte();
  std::vector<std::vector<std::shared_ptr<Item>>> shopItems;
  std::vector<std::string> tabNames;
  for (int t = 0; t < tabs; ++t) {
    tabNames.push_back(r.readUTF());
    int n = r.readUnsignedByte();
    std::vector<std::shared_ptr<Item>> tab;
    for (int i = 0; i < n; ++i) {
      int16_t templateId = r.readShort();
      if (templateId == -1) {
        tab.push_back(nullptr);
        continue;
      }
      auto item = std::make_shared<Item>();
      if (!templates.has(templateId))
        mSystem::debug("[SHOP] thiếu item template id=" + std::to_string(templateId) + "; dùng placeholder");
      item->template_ = templates.get(templateId);
      readShopPrice(msg, type, *item);
      readOptions(c, msg, *item);
      item->newItem = r.readByte() != 0;
      if (r.readByte() == 1) {
        int16_t head = r.readShort();
        int16_t bodyPart = r.readShort();
        int16_t leg = r.readShort();
        int16_t bagPart = r.readShort();
        item->setPartTemp(head, bodyPart, leg, bagPart);
      }
      item->indexUI = i;
      tab.push_back(std::move(item));
    }
    shopItems.push_back(std::move(tab));
  }
  mine->shopType = type;
  mine->arrItemShop = std::move(shopItems);
  mine->shopTabNames = std::move(tabNames);
  ui(c).panel = "shop";
  c.client.showScreen(ClientPort::Screen::Shop);
}

namespace {

// A companion's record applied to its character; a record no server sends (a negative
// amount, more HP than full) is logged and leaves the companion as it was.
bool applyPet(HandlerContext& c, const messages::PetRecord& rec, Char& pet, const char* place) {
  if (const std::string odd = rec.absurdity(); !odd.empty()) {
    mSystem::logLoiNong(place, "companion record ignored: " + odd);
    return false;
  }
  pet.head = rec.head;
  applyDefaultParts(pet);
  pet.arrItemBody = itemsOf(c, rec.body);
  applyBodyParts(pet);
  pet.cHP = rec.cHP;
  pet.cHPFull = rec.cHPFull;
  pet.cMP = rec.cMP;
  pet.cMPFull = rec.cMPFull;
  pet.cDamFull = rec.cDamFull;
  pet.cName = rec.cName;
  pet.currStrLevel = rec.currStrLevel;
  pet.cPower = rec.cPower;
  pet.cTiemNang = rec.cTiemNang;
  pet.petStatus = rec.petStatus;
  pet.cStamina = rec.cStamina;
  pet.cMaxStamina = rec.cMaxStamina;
  pet.cCriticalFull = rec.cCriticalFull;
  pet.cDefull = rec.cDefull;
  pet.vSkill.removeAllElements();
  for (const auto& s : rec.skills) {
    if (s.id != messages::PetSkill::LOCKED) {
      useSkill(c, pet, s.id);
      continue;
    }
    auto locked = std::make_shared<Skill>();
    locked->skillId = messages::PetSkill::LOCKED;
    locked->moreInfo = s.lockedInfo;
    pet.vSkill.addElement(locked);
  }
  return true;
}

void applyPetBase(const messages::PetBase& base, Char& pet) {
  pet.cHPGoc = base.cHPGoc;
  pet.cMPGoc = base.cMPGoc;
  pet.cDamGoc = base.cDamGoc;
  pet.cDefGoc = base.cDefGoc;
  pet.cCriticalGoc = base.cCriticalGoc;
}

}  // namespace

// -107: the own pet.
void pet(HandlerContext& c, Message& msg) {
  int8_t kind = in(msg).readByte();
  auto mine = me(c);
  if (kind == 0) mine->havePet = false;
  else if (kind == 1) mine->havePet = true;
  if (kind != 2) return;
  messages::PetRecord rec;
  rec.read(in(msg), widthOf(msg), messages::DefenceWidth::Short);
  if (applyPet(c, rec, *world(c).myPetz(), "Controller.pet")) ui(c).panel = "pet";
}

// 3: the second pet; its base values follow only when bytes remain. A record cut short
// throws before anything is applied.
void pet2(HandlerContext& c, Message& msg) {
  const auto second = decodeWide<messages::SecondPet>(msg);
  auto mine = me(c);
  if (second.kind == messages::SecondPet::NONE) mine->havePet2 = false;
  else if (second.kind == messages::SecondPet::EXISTS) mine->havePet2 = true;
  if (second.kind != messages::SecondPet::RECORD) return;
  auto& p = *world(c).MyPet2z();
  if (!applyPet(c, second.record, p, "Controller.pet2")) return;
  if (second.base) applyPetBase(*second.base, p);
  ui(c).panel = "pet2";
  c.client.showScreen(ClientPort::Screen::SecondPet);
}

// -109: the own pet's base values.
void petBase(HandlerContext& c, Message& msg) { applyPetBase(decodeWide<messages::PetBase>(msg), *world(c).myPetz()); }

}  // namespace kvo::handlers
