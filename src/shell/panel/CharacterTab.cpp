// The character: name, class, power, potential and the fighting values, and for the base
// values the potential-point buttons (the automation raises them the same way).
#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/panel/Tabs.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {

namespace {

// The base values potential raises, by the index the request carries.
enum Stat { HP = 0, MP = 1, DAMAGE = 2, DEFENCE = 3, CRITICAL = 4 };

// Each view is built from lines(), whose fixed order makes a row number an index into it. The
// values are read anew on each call, so a raised stat shows without any refresh here.
class CharacterTab final : public PanelTab {
 public:
  explicit CharacterTab(Main& main) : main_(main) {}

  std::string_view id() const override { return "character"; }
  std::string title() const override { return "Nhân vật"; }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    for (const auto& line : lines()) out.push_back({line.label + ": " + line.value, "", -1, false});
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const auto all = lines();
    const auto& line = all[static_cast<size_t>(row)];
    std::vector<std::string> out{line.label + ": " + line.value};
    if (!line.about.empty()) out.push_back(line.about);
    // Only lines that potential can raise show the points left. me() needs a loaded character,
    // which a valid row implies, since lines() is empty without one.
    if (line.stat >= 0) out.push_back("Tiềm năng còn: " + groupedNumber(me().cTiemNang));
    return out;
  }

  std::vector<PanelCommand> commands(int row) override {
    const auto all = lines();
    // The negative test must come first: it keeps the subscript from being evaluated when no row
    // is selected.
    if (row < 0 || all[static_cast<size_t>(row)].stat < 0) return {};
    const int stat = all[static_cast<size_t>(row)].stat;
    std::vector<PanelCommand> out;
    // Each button sends one request for its whole amount, so +100 is a single message. stat and
    // amount are captured by value because the list they come from is gone when the button is
    // pressed.
    for (int amount : {1, 10, 100})
      out.push_back({"+" + std::to_string(amount), [this, stat, amount] { main_.service().upPotential(false, stat, amount); }});
    return out;
  }

 private:
  struct Line {
    std::string label, value, about;
    // The index of the base value the request carries, or -1 for a line that is only shown; zero
    // is a real index, so tests must use >= 0.
    int stat = -1;
  };
  const Char& me() const { return *main_.world().myChar; }

  std::vector<Line> lines() const {
    const auto& mine = main_.world().myChar;
    if (!mine) return {};
    const Char& c = *mine;
    const auto& classes = main_.mapState().nClasss;
    // The class number is checked against the loaded list, so a negative number or a list that is
    // still empty shows "?" instead of reading past its end.
    const std::string klass = c.nClass >= 0 && static_cast<size_t>(c.nClass) < classes.size() ? classes[static_cast<size_t>(c.nClass)].name : "?";
    // The current value is the one shown in the row, while the base value goes into the details
    // text, as that is what the buttons raise.
    return {
        {"Tên", c.cName, "", -1},
        {"Lớp", klass, "", -1},
        {"Sức mạnh", groupedNumber(c.cPower), "Tăng lên theo mỗi đòn đánh", -1},
        {"Tiềm năng", groupedNumber(c.cTiemNang), "Dùng để tăng chỉ số gốc", -1},
        {"HP", groupedNumber(c.cHP) + "/" + groupedNumber(c.cHPFull), "HP gốc: " + groupedNumber(c.cHPGoc), HP},
        {"KI", groupedNumber(c.cMP) + "/" + groupedNumber(c.cMPFull), "KI gốc: " + groupedNumber(c.cMPGoc), MP},
        {"Sức đánh", groupedNumber(c.cDamFull), "Sức đánh gốc: " + groupedNumber(c.cDamGoc), DAMAGE},
        {"Giáp", groupedNumber(c.cDefull), "Giáp gốc: " + groupedNumber(c.cDefGoc), DEFENCE},
        {"Chí mạng", std::to_string(c.cCriticalFull) + "%", "Chí mạng gốc: " + std::to_string(c.cCriticalGoc) + "%", CRITICAL},
    };
  }

  Main& main_;
};

}  // namespace

std::unique_ptr<PanelTab> makeCharacterTab(Main& main) { return std::make_unique<CharacterTab>(main); }

}  // namespace kvo
