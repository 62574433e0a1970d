// The intrinsics: the one the character has, the choices the server offers with the range
// of each, opening a new one at random, and the automatic reroll of a choice up to a typed
// percentage (the hub's SetAutoIntrinsic).
#include <limits>

#include "automation/IntrinsicText.h"
#include "automation/ModFunc.h"
#include "platform/base/Text.h"
#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"
#include "wire/messages/Companion.h"
#include "world/World.h"

namespace kvo {

namespace {

// The typed percentage; 0 (which the hub refuses with its message) when it is no number.
int32_t typedPercent(std::string_view text) {
  int64_t value = 0;
  // The limits handed over are those of int32_t from 0 up, so the narrowing cast keeps the value.
  return wholeNumber(text, 0, std::numeric_limits<int32_t>::max(), value) ? static_cast<int32_t>(value) : 0;
}

// Lists the choices held by the world and drives the reroll through the hub, whose paramIntrinsic
// is -1 while no reroll is set. The tab keeps no state of its own about either.
class IntrinsicTab final : public PanelTab {
 public:
  IntrinsicTab(Main& main, Panel& panel) : main_(main), panel_(panel) {}

  std::string_view id() const override { return "intrinsic"; }
  std::string title() const override { return "Nội tại"; }
  // Asks the server for the list; emptyText() stands in as the loading message until the choices
  // arrive.
  void opened() override { main_.service().speacialSkill(0); }
  std::string emptyText() const override { return "Đang tải nội tại..."; }

  // Shows a question mark while the current intrinsic's name is still empty, and adds a second
  // line only while a reroll is set.
  std::vector<std::string> header() const override {
    const std::string& current = main_.world().intrinsicName;
    std::vector<std::string> out{"Đang có: " + (current.empty() ? std::string("?") : current)};
    const ModFunc& hub = main_.modFunc();
    if (hub.paramIntrinsic != -1)
      out.push_back("Tự động mở " + hub.curSelectIntrinsic + " đến " + std::to_string(hub.paramIntrinsic) + "%");
    return out;
  }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    for (const auto& text : choices()) out.push_back({text, "", -1, false});
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const std::string& text = choices()[static_cast<size_t>(row)];
    std::vector<std::string> out{text};
    // The hint about rerolling appears only when a maximum can be read from the choice's text.
    if (const auto most = intrinsicMaximum(text))
      out.push_back("Tự động mở lại đến khi được " + parseIntrinsic(text).name + " từ mức đã nhập (tối đa " +
                    std::to_string(*most) + "%)");
    return out;
  }

  std::vector<PanelCommand> commands(int row) override {
    std::vector<PanelCommand> out;
    ModFunc& hub = main_.modFunc();
    // While a reroll is set, stopping it takes the place of starting one: the hub holds a single
    // choice and a single percentage.
    if (hub.paramIntrinsic != -1) {
      out.push_back({"Dừng tự động", [&hub] { hub.StopAutoIntrinsic(); }});
    } else if (row >= 0) {
      // Copied so that the command still names this choice if the list is replaced before it runs.
      const std::string text = choices()[static_cast<size_t>(row)];
      out.push_back({"Tự động mở", [this, text] { askPercent(text); }});
    }
    // Needs no entry, so it is there for row -1 and during a reroll as well.
    out.push_back({"Mở ngẫu nhiên", [this] { main_.service().confirmMenu(messages::INTRINSIC_MASTER, messages::INTRINSIC_OPEN_NEW); }});
    return out;
  }

 private:
  const std::vector<std::string>& choices() const { return main_.world().intrinsics; }

  // The maximum is only a hint in the title; the typed number is not compared with it here.
  void askPercent(const std::string& choice) {
    const auto most = intrinsicMaximum(choice);
    const std::string title = "Mở " + parseIntrinsic(choice).name + " đến bao nhiêu %?" +
                              (most ? " (tối đa " + std::to_string(*most) + "%)" : std::string());
    // The choice is captured by value because the command that passed it in is gone by the time
    // the player presses Enter.
    panel_.openInput(title, [this, choice](const std::string& typed) {
      ModFunc& hub = main_.modFunc();
      // Set before SetAutoIntrinsic(), which is given only the percentage and so has to find the
      // choice in the hub.
      hub.curSelectIntrinsic = choice;
      hub.SetAutoIntrinsic(typedPercent(typed));
    });
  }

  Main& main_;
  Panel& panel_;
};

}  // namespace

std::unique_ptr<PanelTab> makeIntrinsicTab(Main& main, Panel& panel) { return std::make_unique<IntrinsicTab>(main, panel); }

}  // namespace kvo
