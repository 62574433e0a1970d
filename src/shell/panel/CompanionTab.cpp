// The second companion: its name, power, realm and fighting values, with its cultivation
// realm drawn above the list, and its closed-door training switched on and off.
#include <optional>

#include "automation/TuTien.h"
#include "platform/Engine.h"
#include "platform/mGraphics.h"
#include "protocol/Service.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/panel/Tabs.h"
#include "wire/messages/Companion.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr uint32_t BAND = 0x3A2408;
// BLOCK_H is both the height reported to the panel and the height of the band painted, so the two
// must stay one value.
constexpr int BLOCK_H = 30, LABEL_X = 6, REALM_DX = 60;

// Everything shown is worked out again from the world's companion record on each call; known()
// decides whether there is anything to show.
class CompanionTab final : public PanelTab {
 public:
  // The realm painter gets its pictures through the canvas's loadImage, by way of a callback that
  // holds a reference to main, so main must outlive the tab.
  explicit CompanionTab(Main& main)
      : main_(main),
        tuTien_(main.engine().fonts(), [&main](std::string_view path) { return main.gameCanvas().loadImage(path); }) {}

  std::string_view id() const override { return "pet2"; }
  std::string title() const override { return "Đệ tử"; }
  // Asks for the record each time the tab is opened. Until a name has come, known() is false and
  // the panel shows emptyText() instead of rows.
  void opened() override { main_.service().PetInfo2(); }
  std::string emptyText() const override { return "Chưa có đệ tử"; }

  // With height 0 the panel reserves no space and does not call paintPicture(), so that method can
  // rely on a known companion.
  int pictureHeight() const override { return known() ? BLOCK_H : 0; }

  // Draws from 0,0 because the panel has already translated the graphics to the top of the block.
  void paintPicture(mGraphics& g, int width) override {
    const Char& c = pet();
    g.setColor(BAND);
    g.fillRect(0, 0, width, BLOCK_H);
    const Fonts& f = main_.fonts();
    const auto info = TuTien::GetInfo(c.cPower);
    f.tahoma_7b_white.drawString(g, "Cảnh giới", LABEL_X, 4, mFont::LEFT);
    f.tahoma_7_white.drawString(g, info.realm->stepName, LABEL_X, 16, mFont::LEFT);
    tuTien_.PaintPet2TuTien(g, REALM_DX, 0, c.cPower, c.currStrLevel);
  }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    if (!known()) return out;
    for (const auto& [label, value] : lines()) out.push_back({label + ": " + value, "", -1, false});
    return out;
  }

  // Row numbers index the same lines() that rows() lists, so the two stay in step. The second
  // string repeats the realm progress whichever row is selected.
  std::vector<std::string> details(int row) const override {
    const Char& c = pet();
    const auto info = TuTien::GetInfo(c.cPower);
    // Held in a local because the label and value below are references into it.
    const auto all = lines();
    const auto& [label, value] = all[static_cast<size_t>(row)];
    return {label + ": " + value, "Cảnh giới " + info.realm->name + " " + std::to_string(info.percent) + "% (" +
                                      groupedNumber(info.curExp) + "/" + groupedNumber(info.maxExp) + ")"};
  }

  std::vector<PanelCommand> commands(int /*row*/) override {
    std::vector<PanelCommand> out;
    if (known()) {
      // Any status other than closed-door training offers to start it. The flag is captured by
      // value, so the command sends what its caption promised even if the status changes before it
      // runs.
      const bool training = pet().petStatus == messages::PET2_CLOSED_DOOR;
      out.push_back({training ? "Xuất quan" : "Bế quan", [this, training] {
                       main_.service().pet2Status(training ? messages::PET2_FOLLOW : messages::PET2_CLOSED_DOOR);
                     }});
    }
    // Offered without a record too, so the player can ask again when none has come.
    out.push_back({"Làm mới", [this] { main_.service().PetInfo2(); }});
    return out;
  }

 private:
  using Line = std::pair<std::string, std::string>;
  // known() reads through this pointer before any record has arrived, so it has to be valid from
  // the start.
  const Char& pet() const { return *main_.world().MyPet2z(); }
  // The record has come: the companion has a name.
  bool known() const { return !pet().cName.empty(); }

  // The one source of the labels and values for both rows() and details(); a line added here
  // appears in both.
  std::vector<Line> lines() const {
    const Char& c = pet();
    const auto info = TuTien::GetInfo(c.cPower);
    return {
        {"Tên", c.cName},
        {"Sức mạnh", groupedNumber(c.cPower)},
        {"Cảnh giới", info.realm->name + " " + std::to_string(info.percent) + "%"},
        {"Trạng thái", c.currStrLevel},
        {"HP", groupedNumber(c.cHP) + "/" + groupedNumber(c.cHPFull)},
        {"KI", groupedNumber(c.cMP) + "/" + groupedNumber(c.cMPFull)},
        {"Sức đánh", groupedNumber(c.cDamFull)},
        {"Giáp", groupedNumber(c.cDefull)},
        {"Chí mạng", std::to_string(c.cCriticalFull) + "%"},
        {"Tiềm năng", groupedNumber(c.cTiemNang)},
    };
  }

  Main& main_;
  TuTien tuTien_;
};

}  // namespace

std::unique_ptr<PanelTab> makeCompanionTab(Main& main) { return std::make_unique<CompanionTab>(main); }

}  // namespace kvo
