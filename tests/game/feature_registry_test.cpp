// The features of a variant: their order, events consumed by the first that takes them,
// the hooks every feature is asked for, and the registry refusing a feature twice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/FeatureRegistry.h"

namespace kvo {
namespace {

// Writes what it is asked into a shared log; takes what `takes` says.
class LoggingFeature final : public Feature {
 public:
  // Keeps a reference to the log, not a copy: features sharing one vector leave their calls in a
  // single sequence, which shows the order between them. The vector must outlive the feature.
  LoggingFeature(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  std::string_view name() const override { return name_; }
  void step() override { log_.push_back(name_ + ".step"); }
  bool onEvent(const GameEvent& event) override {
    // Logs before answering, so a refused event shows up too. The number is the event's position
    // in the variant, so reordering the GameEvent alternatives changes the expected strings.
    log_.push_back(name_ + ".event" + std::to_string(event.index()));
    return takesEvents;
  }
  bool onChatCommand(std::string_view line) override {
    log_.push_back(name_ + ".chat " + std::string(line));
    // A prefix test: feature "a" takes "/a go", and would take "/ab" as well.
    return line.starts_with("/" + name_);
  }
  bool onHotkey(InputAction) override {
    log_.push_back(name_ + ".hotkey");
    return takesHotkeys;
  }
  void menuRows(std::vector<MenuRow>& rows) override {
    // The row's callback captures this, so the feature has to live as long as its rows are used.
    rows.push_back({name_, [this] { log_.push_back(name_ + ".chosen"); }});
  }
  void dumpState(nlohmann::json& out) const override { out[name_] = true; }
  bool holdsMapTaps() const override { return holdsTaps; }
  void onResetToLogin() override { log_.push_back(name_ + ".reset"); }
  void onClearPointer() override { log_.push_back(name_ + ".pointer"); }

  bool takesEvents = false, takesHotkeys = false, holdsTaps = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class Registry : public ::testing::Test {
 protected:
  Registry() {
    registry.add(a);
    registry.add(b);
  }
  // The log is declared ahead of the features that refer to it, and the registry last, so it is
  // destroyed while both features still exist.
  std::vector<std::string> log;
  LoggingFeature a{"a", log}, b{"b", log};
  FeatureRegistry registry;
};

TEST_F(Registry, EveryFeatureIsAskedInTheOrderItWasAdded) {
  registry.step();
  registry.resetToLogin();
  registry.clearPointer();
  EXPECT_EQ(log, (std::vector<std::string>{"a.step", "b.step", "a.reset", "b.reset", "a.pointer", "b.pointer"}));
  nlohmann::json state;
  registry.dumpState(state);
  EXPECT_EQ(state, (nlohmann::json{{"a", true}, {"b", true}}));
  const auto rows = registry.menuRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].caption, "b");
  rows[1].choose();
  EXPECT_EQ(log.back(), "b.chosen");
}

TEST_F(Registry, TheFirstFeatureToTakeSomethingEndsItsRound) {
  // Nobody takes the event: both see it, and the publisher is told nobody consumed it.
  EXPECT_FALSE(registry.publish(event::NpcLongMessage{}));
  // Now the first feature takes the event, and the log gains "a.event0" with no "b.event0" after
  // it.
  a.takesEvents = true;
  EXPECT_TRUE(registry.publish(event::MapEntered{}));
  EXPECT_EQ(log, (std::vector<std::string>{"a.event5", "b.event5", "a.event0"}));

  log.clear();
  b.takesHotkeys = true;
  EXPECT_TRUE(registry.hotkey(InputAction::PickItem));
  EXPECT_TRUE(registry.chatCommand("/a go"));
  EXPECT_FALSE(registry.chatCommand("hello"));
  // For the hotkey a refuses and b takes, so both appear; "/a go" stops at a; "hello" passes
  // through both and is reported as not taken.
  EXPECT_EQ(log, (std::vector<std::string>{"a.hotkey", "b.hotkey", "a.chat /a go", "a.chat hello", "b.chat hello"}));

  EXPECT_FALSE(registry.holdsMapTaps());
  // One holder is enough, even when it is the last feature asked.
  b.holdsTaps = true;
  EXPECT_TRUE(registry.holdsMapTaps());
}

TEST_F(Registry, AFeatureOrItsNameIsRegisteredOnceAndCanLeave) {
  // A different object under a name already in use: it is refused while a is registered, and
  // accepted below once a has left and freed the name.
  LoggingFeature sameName{"a", log};
  EXPECT_FALSE(registry.add(a));
  EXPECT_FALSE(registry.add(sameName));
  EXPECT_EQ(registry.features().size(), 2u);
  EXPECT_EQ(registry.find("b"), &b);

  registry.remove(a);
  EXPECT_EQ(registry.find("a"), nullptr);
  registry.step();
  EXPECT_EQ(log, (std::vector<std::string>{"b.step"}));
  EXPECT_TRUE(registry.add(sameName));
  EXPECT_EQ(registry.features().back(), &sameName);
}

}  // namespace
}  // namespace kvo
