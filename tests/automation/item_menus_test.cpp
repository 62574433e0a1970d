// Bulk buying as the hub runs it: it ends when the map changes (the server closes the shop
// then) with its closing line, and with the reset to the login screen without one.
#include <gtest/gtest.h>

#include <memory>

#include "automation/support/HubHarness.h"
#include "game/GameEvents.h"
#include "wire/Commands.h"

namespace kvo::test {
namespace {

class ItemMenus : public ::testing::Test {
 protected:
  ItemMenus() {
    h.v.addItemTemplate(17, 6, "Bình hồi máu lớn");
    potion->template_ = h.v.w().itemTemplates.get(17);
    potion->isBuySpec = true;
    potion->buySpec = 20;
  }
  // Steps of the hub over `ms` of game time; the purchases sent meanwhile.
  int stepFor(int64_t ms) {
    const auto before = h.v.sent.count(cmd::toServer::BUY_ITEM);
    for (int64_t t = 0; t < ms; t += 20) {
      h.advance(20);
      h.mod->Update();
    }
    return static_cast<int>(h.v.sent.count(cmd::toServer::BUY_ITEM) - before);
  }

  HubHarness h;
  std::shared_ptr<Item> potion = std::make_shared<Item>();
};

TEST_F(ItemMenus, BulkBuyingEndsWithTheMapItWasStartedOn) {
  h.mod->perform(AutoItems::ACTION_BUY_50, potion);
  EXPECT_EQ(stepFor(1000), 6) << "one at once, then one every 200 ms";
  h.mod->onEvent(event::MapEntered{});
  EXPECT_FALSE(h.mod->isAutoBuying);
  EXPECT_EQ(stepFor(1000), 0);
  EXPECT_EQ(h.lastInfo(), "Đã mua xong 50 Bình hồi máu lớn");
}

TEST_F(ItemMenus, BulkBuyingEndsSilentlyWithTheResetToTheLoginScreen) {
  h.mod->perform(AutoItems::ACTION_BUY_20, potion);
  EXPECT_GT(stepFor(400), 0);
  h.mod->onResetToLogin();
  h.mod->canUpdate = true;  // the next map of a new login
  EXPECT_EQ(stepFor(1000), 0);
  EXPECT_FALSE(h.mod->isAutoBuying);
  EXPECT_NE(h.lastInfo(), "Đã mua xong 20 Bình hồi máu lớn");
}

}  // namespace
}  // namespace kvo::test
