// The message log: the map, world and private lines seen lately, newest first, each with who
// said it; world and map chat from here, a private answer to a speaker, and the speaker put
// on the friend list.
#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"
#include "world/World.h"

namespace kvo {

namespace {

// The text serves both as the note at the right of a row and as the bracketed tag in the details.
// A value outside the four cases gives an empty string.
const char* channelName(ChatLine::Channel c) {
  switch (c) {
    case ChatLine::Channel::Map: return "Bản đồ";
    case ChatLine::Channel::World: return "Thế giới";
    case ChatLine::Channel::Private: return "Riêng";
    case ChatLine::Channel::PrivateSent: return "Đã gửi";
  }
  return "";
}

// A view of the world's chat log that keeps no copy: rows(), details() and commands() read it
// afresh, and both row-based ones go through lineAt(), so the row numbers agree with the reversed
// list.
class ChatTab final : public PanelTab {
 public:
  ChatTab(Main& main, Panel& panel) : main_(main), panel_(panel) {}

  std::string_view id() const override { return "chat"; }
  std::string title() const override { return "Tin nhắn"; }
  std::string emptyText() const override { return "Chưa có tin nhắn"; }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    const auto& lines = main_.world().chatLog.lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      // For a PrivateSent line the sender field holds the addressee, as sendPrivateLine() stores
      // it, hence the different wording.
      const std::string who = it->channel == ChatLine::Channel::PrivateSent ? "Tới " + it->sender : it->sender;
      out.push_back({who + ": " + it->text, channelName(it->channel), -1, false});
    }
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const ChatLine& line = lineAt(row);
    const std::string who = line.channel == ChatLine::Channel::PrivateSent ? "Bạn nhắn " + line.sender : line.sender;
    return {std::string("[") + channelName(line.channel) + "] " + who + ":", line.text};
  }

  std::vector<PanelCommand> commands(int row) override {
    std::vector<PanelCommand> out;
    if (row >= 0) {
      // A copy, not a reference: the commands keep it and run later, when the log may have
      // changed.
      const ChatLine line = lineAt(row);
      const auto& me = main_.world().myChar;
      // Lines with no positive sender id and the player's own lines get no personal commands.
      // While there is no own character yet, only the id is checked.
      if (line.senderId > 0 && (!me || line.senderId != me->charID)) {
        out.push_back({"Nhắn riêng", [this, line] { openPrivateChat(main_, panel_, line.senderId, line.sender); }});
        if (line.channel != ChatLine::Channel::PrivateSent)
          out.push_back({"Kết bạn", [this, id = line.senderId] { main_.service().friend_(messages::FriendRequest::ADD, id); }});
      }
    }
    // The two public channels need no entry, so they are offered for row -1 too and chat can start
    // from an empty log.
    out.push_back({"Chat thế giới", [this] {
                     panel_.openInput("Chat thế giới:", [this](const std::string& text) { main_.service().chatGlobal(text); });
                   }});
    out.push_back({"Chat bản đồ", [this] {
                     panel_.openInput("Chat bản đồ:", [this](const std::string& text) { main_.service().chat(text); });
                   }});
    return out;
  }

 private:
  // Turns a row counted from the newest line into an index counted from the oldest: with 5 lines,
  // row 0 gives index 4 and row 4 gives index 0. The row must lie within the log, since nothing is
  // checked here.
  const ChatLine& lineAt(int row) const {
    const auto& lines = main_.world().chatLog.lines();
    return lines[lines.size() - 1 - static_cast<size_t>(row)];
  }

  Main& main_;
  Panel& panel_;
};

}  // namespace

std::unique_ptr<PanelTab> makeChatTab(Main& main, Panel& panel) { return std::make_unique<ChatTab>(main, panel); }

}  // namespace kvo
