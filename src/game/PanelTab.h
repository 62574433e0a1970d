#pragma once
// One tab of the side panel (shell/panel/Panel.h, a layer of the game screen): a list of entries read from the model each
// frame, a detail box for the selected entry and the commands that can be done with it.
//
// Adding a tab: derive from PanelTab, give it an id (the state dump and Panel::show name
// it by that) and a title (its caption on the tab strip), build its rows, details and
// commands from the model, and hand it to Panel::addTab; the panel draws it, scrolls its list
// and takes the keys and taps for it. A command's run() is called on the frame thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

class mGraphics;

// One entry of a tab's list.
struct PanelRow {
  std::string text;       // the entry
  std::string note;       // drawn at the right: a quantity, "Đang ở đây"
  int32_t icon = -1;      // small image id (items, skills), -1 none
  bool dim = false;       // greyed out (an empty slot, a friend offline)
};

// Something that can be done with the selected entry.
struct PanelCommand {
  std::string caption;
  std::function<void()> run;
};

class PanelTab {
 public:
  virtual ~PanelTab() = default;

  virtual std::string_view id() const = 0;
  virtual std::string title() const = 0;
  // The tab is now the one shown: it may ask the server for what it lists.
  virtual void opened() {}
  // Lines above the list (the money in the bag).
  virtual std::vector<std::string> header() const { return {}; }
  // A block the tab draws itself between those lines and the list (a companion's realm):
  // its height, 0 for none, and its drawing with (0, 0) at the block's top left corner on
  // the panel's left edge.
  virtual int pictureHeight() const { return 0; }
  virtual void paintPicture(mGraphics& /*g*/, int /*width*/) {}
  virtual std::vector<PanelRow> rows() const = 0;
  // What the list says when it has no rows.
  virtual std::string emptyText() const { return "Chưa có gì"; }
  // The detail box of the selected row (a valid index of rows()).
  virtual std::vector<std::string> details(int row) const = 0;
  // The commands of the selected row, or of the tab itself when row is -1 (an empty list).
  virtual std::vector<PanelCommand> commands(int row) = 0;
  // The row to select when the tab is shown (the own zone in the zone list).
  virtual int preferredRow() const { return 0; }
};

}  // namespace kvo
