#pragma once
// The side panel of the game screen: a layer of the canvas along its left side with a strip
// of tabs (game/PanelTab.h), the selected tab's list with a scroll, a detail box for the
// selected entry and the entry's commands, drawn with the game's pop-up frames and fonts.
//
// Input goes to it before the screen: keys (Left/Right change the tab, Up/Down the entry,
// Enter goes to the entry's commands and runs one, Esc goes back and closes), taps on a tab,
// an entry, a command or the close box, a drag or the wheel over the list, and typed text
// while its input line is open (a chat line). A completed tap to its right hides it. It opens
// with OPEN_KEY or its button on the game screen, and a map load or the reset to the login
// screen closes it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Feature.h"
#include "game/ItemCommands.h"
#include "game/PanelTab.h"
#include "platform/Image.h"
#include "shell/CanvasLayer.h"
#include "shell/TField.h"
#include "text/MyKeyMap.h"

namespace kvo {

class Main;
class mGraphics;

class Panel final : public CanvasLayer, public Feature {
 public:
  // The desktop key that opens (and closes) the panel on the game screen.
  static constexpr int32_t OPEN_KEY = 'i';
  static constexpr int32_t ESCAPE_KEY = MyKeyMap::ESCAPE;
  static constexpr size_t MAX_INPUT_BYTES = 400;

  explicit Panel(Main& main);
  ~Panel() override;
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // ---- tabs ----
  // Adds a tab after the others.
  void addTab(std::unique_ptr<PanelTab> tab);
  // The tab of that id, or null.
  PanelTab* tab(std::string_view id) const;
  PanelTab& currentTab() const { return *tabs_[current_]; }
  // What other features offer for a bag item, and for a shop item.
  ItemCommands& itemCommands() { return itemCommands_; }
  ItemCommands& shopCommands() { return shopCommands_; }

  // ---- showing ----
  // Opens on the tab of that id (the one shown last when empty or unknown). `ask`: the tab
  // asks the server for its list (not when the list is the server's answer, which leaves a
  // panel already shown on the tab it is on).
  void show(std::string_view tabId = {}, bool ask = true);
  void hide();
  bool isShown() const override { return shown_; }
  // The reset to the login screen: hidden, on the first tab, the input line closed.
  void reset();

  // ---- input ----
  void update() override;
  // A key as the canvas receives it; true when the panel took it. While the panel is hidden
  // only its open key on the game screen is taken.
  bool keyPress(int32_t code) override;
  bool takeText(std::string_view utf8) override;
  void paint(mGraphics& g) override;
  // While hidden on the game screen: its button. A completed tap on it opens the panel and
  // is used up (true).
  void paintOpenButton(mGraphics& g);
  bool tapOpenButton();

  // ---- for the tabs ----
  Main& main() { return main_; }
  int selected() const { return selected_; }
  // Opens the input line (a chat line to someone): Enter hands the typed text to `send`,
  // Esc closes it.
  void openInput(std::string title, std::function<void(const std::string&)> send);
  bool inputOpen() const { return input_.has_value(); }

  // "panel" of the state dump: open, tab, selected entry, its text and commands, the input.
  nlohmann::json state() const;

  // Feature: the state dump, the reset to the login screen, taps on the map while shown.
  std::string_view name() const override { return "panel"; }
  void dumpState(nlohmann::json& out) const override;
  void onResetToLogin() override { reset(); }
  bool holdsMapTaps() const override { return shown_; }

 private:
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  };
  struct Layout {
    Box panel, title, close, list, detail;
    std::vector<Box> tabs, commands;
    int headerY = 0;
    int pictureY = 0;  // the tab's own block, below the header lines
    int rowH = 0;
  };
  struct Input {
    std::string title;
    std::function<void(const std::string&)> send;
  };

  Layout layout(const std::vector<PanelCommand>& commands, const std::vector<std::string>& header) const;
  void selectTab(size_t index, bool ask);
  void selectRow(int row, int rowCount);
  void moveCommandFocus(int delta, int count);
  void run(PanelCommand& command);
  void closeInput();
  void sendInput();
  void tapAt(int x, int y);
  void scrollBy(int pixels, int rowCount);
  void keepSelectionInView(int rowCount);
  // The commands of the selected entry (none when the list is empty).
  std::vector<PanelCommand> currentCommands();
  void paintTabs(mGraphics& g, const Layout& l) const;
  void paintList(mGraphics& g, const Layout& l, const std::vector<PanelRow>& rows);
  void paintDetail(mGraphics& g, const Layout& l, const std::vector<PanelRow>& rows) const;
  void paintCommands(mGraphics& g, const Layout& l, const std::vector<PanelCommand>& commands);
  const Image* icon(int32_t id);
  Box openButton() const;
  void click();

  Main& main_;
  std::vector<std::unique_ptr<PanelTab>> tabs_;
  ItemCommands itemCommands_;
  ItemCommands shopCommands_;
  size_t current_ = 0;
  bool shown_ = false;
  int selected_ = 0;
  int scroll_ = 0;         // pixels the list is scrolled by
  mutable int listH_ = 80; // the list's height as last laid out
  int commandFocus_ = -1;  // the command the keys are on, -1: the list has them
  bool dragging_ = false;
  int dragLastY_ = 0;
  std::optional<Input> input_;
  TField field_;
  std::map<int32_t, std::optional<Image>> icons_;
};

}  // namespace kvo
