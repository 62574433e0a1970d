// The friend list the server keeps: who plays now, a private line to one of them, taking one
// off the list, and adding a player by the name it plays under.
#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"
#include "world/World.h"

namespace kvo {

namespace {

class FriendTab final : public PanelTab {
 public:
  FriendTab(Main& main, Panel& panel) : main_(main), panel_(panel) {}

  std::string_view id() const override { return "friends"; }
  std::string title() const override { return "Bạn bè"; }
  void opened() override { main_.service().friend_(messages::FriendRequest::OPEN, -1); }
  std::string emptyText() const override { return "Chưa có bạn nào"; }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    for (const auto& f : friends()) out.push_back({f.name, f.online ? "Trực tuyến" : "Ngoại tuyến", -1, !f.online});
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const auto& f = friends()[static_cast<size_t>(row)];
    return {f.name, "Sức mạnh: " + groupedNumber(f.power), f.online ? "Đang trực tuyến" : "Không trực tuyến"};
  }

  std::vector<PanelCommand> commands(int row) override {
    std::vector<PanelCommand> out;
    if (row >= 0) {
      const auto f = friends()[static_cast<size_t>(row)];
      if (f.online) out.push_back({"Nhắn riêng", [this, f] { openPrivateChat(main_, panel_, f.charId, f.name); }});
      out.push_back({"Xóa bạn", [this, id = f.charId] { main_.service().friend_(messages::FriendRequest::REMOVE, id); }});
    }
    out.push_back({"Thêm bạn", [this] {
                     panel_.openInput("Tên người chơi muốn kết bạn:", [this](const std::string& name) { main_.service().addFriend(name); });
                   }});
    return out;
  }

 private:
  const std::vector<messages::PlayerEntry>& friends() const { return main_.world().friends; }

  Main& main_;
  Panel& panel_;
};

}  // namespace

void openPrivateChat(Main& main, Panel& panel, int32_t charId, const std::string& name) {
  panel.openInput("Nhắn cho " + name + ":",
                  [&main, charId, name](const std::string& text) { sendPrivateLine(main, charId, name, text); });
}

void sendPrivateLine(Main& main, int32_t charId, const std::string& name, const std::string& text) {
  main.service().chatPlayer(text, charId);
  // The server does not echo a private line: the log shows it as sent.
  main.world().chatLog.add({ChatLine::Channel::PrivateSent, charId, name, text});
}

std::unique_ptr<PanelTab> makeFriendTab(Main& main, Panel& panel) { return std::make_unique<FriendTab>(main, panel); }

}  // namespace kvo
