#include "automation/ModFunc.h"
// Automatic star crystallizing: a worker takes the chosen bag item to the crystal smith of the
// island map again and again until it carries the stars asked for, selling gold bars
// (BanVang) whenever the gold runs short. Every round is decided and sent on the frame thread;
// the worker keeps the pace. It ends with the switch, the game screen and the connection.
#include <chrono>
#include <optional>

#include "automation/FrameStep.h"
#include "platform/base/Text.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "world/Char.h"
#include "world/Item.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

using std::chrono::milliseconds;
constexpr milliseconds COMBINE_PAUSE{100}, ROUND_PAUSE{500}, SELL_PAUSE{500}, AWAY_PAUSE{1000};
constexpr int8_t COMBINE_ITEMS = 1, MENU_CRYSTALLIZE = 0;
constexpr int32_t MOST_STARS_TYPED = 99;
constexpr int32_t SOUND_READY = WorldEvent::SOUND_LEVEL_UP;

// The step's answer, or none when the worker was stopped first. The step may run after the
// worker gave up on it, so the answer lives in the step's own copy.
template <class T>
std::optional<T> askFrame(std::stop_token stop, HubQueue& queue, std::function<T()> step) {
  auto answer = std::make_shared<T>();
  if (!onFrameThread(stop, queue, [answer, step = std::move(step)] {
        *answer = step();
        return true;
      }))
    return std::nullopt;
  return *answer;
}

bool takesStars(const Item& item) { return item.type() >= Item::TYPE_AO && item.type() <= Item::TYPE_RADA; }

}  // namespace

void ModFunc::phaLeItemCommands(const Item& item, std::vector<PanelCommand>& out) {
  if (!takesStars(item)) return;
  out.push_back({"Tự động đập sao", [this, index = item.indexUI] { ChooseItemPhale(index); }});
}

void ModFunc::ChooseItemPhale(int32_t bagIndex) {
  const auto& bag = me()->arrItemBag;
  if (bagIndex < 0 || static_cast<size_t>(bagIndex) >= bag.size() || !bag[static_cast<size_t>(bagIndex)]) return;
  itemPhale = bag[static_cast<size_t>(bagIndex)];
  maxPhale = -1;
  p_.host.hidePanel();
  p_.host.openPrompt(PROMPT_PHALE, "VD: 7");
}

void ModFunc::SetPhaLeTarget(const std::string& target) {
  int64_t stars = 0;
  if (!itemPhale || !wholeNumber(target, 1, MOST_STARS_TYPED, stars)) {
    say("Số sao không hợp lệ");
    return;
  }
  maxPhale = static_cast<int32_t>(stars);
  const std::string name = itemPhale->template_ ? itemPhale->template_->name : "vật phẩm";
  say("Đập sao " + name + " đến " + std::to_string(stars) + " sao");
}

std::string ModFunc::islandName() const {
  const auto& names = p_.tileMap.mapNames;
  return static_cast<size_t>(MAP_PHALE) < names.size() ? names[MAP_PHALE] : "đảo";
}

void ModFunc::AutoPhaLe() {
  // A new start ends the worker of the last one.
  const int32_t run = ++phaLeRun_;
  phaLeOffered_ = false;
  startWorker("AutoPhaLe", [this, run](std::stop_token stop, HubQueue& queue) {
    const auto goesOn = [](const std::optional<PhaLeStep>& step) { return step && *step != PhaLeStep::Stop; };
    const auto ask = [&](PhaLeStep (ModFunc::*step)(int32_t)) {
      return askFrame<PhaLeStep>(stop, queue, [this, run, step] { return (this->*step)(run); });
    };
    const auto fail = [this, run, &queue](const char* prefix, const std::exception& e) {
      mSystem::error(std::string(prefix) + e.what());
      queue.post([this, run] {
        if (run == phaLeRun_) isAutoPhaLe = false;
      });
    };
    // The seller: true once the gold is back up.
    const auto sellGold = [&] {
      try {
        for (;;) {
          const auto sale = ask(&ModFunc::BanVang);
          if (!goesOn(sale)) return false;
          if (*sale == PhaLeStep::Enough) return HubQueue::sleepFor(stop, SELL_PAUSE);
          if (!HubQueue::sleepFor(stop, *sale == PhaLeStep::Away ? AWAY_PAUSE : SELL_PAUSE)) return false;
        }
      } catch (const std::exception& e) {
        fail("BanVang error: ", e);
        return false;
      }
    };
    try {
      for (;;) {
        const auto round = ask(&ModFunc::phaLeRound);
        if (!goesOn(round)) return;
        if (*round == PhaLeStep::Wait) {
          if (!HubQueue::sleepFor(stop, ROUND_PAUSE)) return;
          continue;
        }
        if (*round == PhaLeStep::Sell) {
          if (!sellGold()) return;
          continue;
        }
        if (p_.secondVariant) {
          // One offer, then its confirmation.
          if (!goesOn(ask(&ModFunc::phaLeOffer)) || !HubQueue::sleepFor(stop, COMBINE_PAUSE) ||
              !goesOn(ask(&ModFunc::phaLeConfirm)) || !HubQueue::sleepFor(stop, ROUND_PAUSE))
            return;
          continue;
        }
        // An offer that comes after the last try is confirmed at the start of the next round.
        for (int32_t i = 0; i < COMBINE_TRIES; ++i) {
          const auto sent = ask(&ModFunc::phaLeCombine);
          if (!goesOn(sent)) return;
          if (*sent == PhaLeStep::Confirmed) break;
          if (!HubQueue::sleepFor(stop, COMBINE_PAUSE)) return;
        }
        if (!HubQueue::sleepFor(stop, ROUND_PAUSE)) return;
      }
    } catch (const std::exception& e) {
      fail("AutoPhaLe error: ", e);
    }
  });
}

// Whether the worker of this start may act: its switch is on and the game screen shown (else
// the switch goes off).
bool ModFunc::phaLeGoesOn(int32_t run) {
  if (run != phaLeRun_ || !isAutoPhaLe) return false;
  if (!p_.host.onGameScreen() || !p_.world.myChar) {
    isAutoPhaLe = false;
    return false;
  }
  return true;
}

ModFunc::PhaLeStep ModFunc::phaLeRound(int32_t run) {
  if (!phaLeGoesOn(run)) return PhaLeStep::Stop;
  if (p_.tileMap.mapID != MAP_PHALE) {
    say("Hãy đến " + islandName() + " để dùng tự động pha lê hóa");
    isAutoPhaLe = false;
    return PhaLeStep::Stop;
  }
  if (itemPhale && maxPhale >= 0 && currPhale >= 0 && currPhale >= maxPhale) {
    p_.map.playSound(SOUND_READY);
    say("Đã đạt đến số sao yêu cầu");
    itemPhale.reset();
    maxPhale = -1;
    if (p_.secondVariant) return PhaLeStep::Wait;
    isAutoPhaLe = false;
    return PhaLeStep::Stop;
  }
  if (!itemPhale || maxPhale < 0) {
    if (p_.secondVariant) return PhaLeStep::Wait;
    say("Chưa chọn vật phẩm để đập sao");
    isAutoPhaLe = false;
    return PhaLeStep::Stop;
  }
  if (me()->xu < GOLD_SELL_BELOW) return PhaLeStep::Sell;
  GotoNpc(NPC_PHALE);
  return PhaLeStep::Combine;
}

// One try: the smith's offer is confirmed once it came (the game screen took its menu), else
// the item is offered again.
ModFunc::PhaLeStep ModFunc::phaLeCombine(int32_t run) {
  return phaLeOffered_ ? phaLeConfirm(run) : phaLeOffer(run);
}

ModFunc::PhaLeStep ModFunc::phaLeOffer(int32_t run) {
  if (!phaLeGoesOn(run) || !itemPhale) return PhaLeStep::Stop;
  MyVector<std::shared_ptr<Item>> items;
  items.addElement(itemPhale);
  p_.service.combine(COMBINE_ITEMS, items);
  return PhaLeStep::Sent;
}

// The smith's offer taken: entry 0 confirmed, its menu closed.
ModFunc::PhaLeStep ModFunc::phaLeConfirm(int32_t run) {
  if (!phaLeGoesOn(run)) return PhaLeStep::Stop;
  phaLeOffered_ = false;
  p_.service.confirmMenu(NPC_PHALE, MENU_CRYSTALLIZE);
  p_.ui.menuOpen = false;
  p_.ui.npcChatOpen = false;
  p_.host.closeMenu();
  return PhaLeStep::Confirmed;
}

// One step of the gold seller: a bar used, the gold enough, or no bar left (crystallizing
// goes off then).
ModFunc::PhaLeStep ModFunc::BanVang(int32_t run) {
  if (!phaLeGoesOn(run)) return PhaLeStep::Stop;
  if (p_.tileMap.mapID != MAP_PHALE) {
    say("Hãy đến " + islandName() + " để bán vàng tự động");
    return PhaLeStep::Away;
  }
  if (me()->xu >= GOLD_SELL_UP_TO) {
    say("Đã bán xong");
    return PhaLeStep::Enough;
  }
  const int32_t bar = FindItemIndex(ITEM_GOLD_BAR);
  if (bar < 0) {
    say("Không tìm thấy thỏi vàng");
    isAutoPhaLe = false;
    say("Vàng không đủ, đã tắt Tự động Pha lê hóa");
    return PhaLeStep::Stop;
  }
  p_.service.useItem(0, 1, static_cast<int8_t>(bar), -1);
  say("Đang bán thỏi vàng");
  return PhaLeStep::Sold;
}

}  // namespace kvo
