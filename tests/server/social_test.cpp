// World chat, private chat, the friend list and throwing a bag item away, on the server
// without sockets.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Items.h"
#include "wire/messages/Play.h"
#include "wire/messages/ServerDefined.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo::server {
namespace {

using namespace messages;
using test::decodeFrame;
using test::infoLines;

// Keeps the order of arrival and copies the frames, so the caller can still search the same batch
// for another command or for info lines.
std::vector<Frame> only(const std::vector<Frame>& frames, int8_t command) {
  std::vector<Frame> out;
  std::copy_if(frames.begin(), frames.end(), std::back_inserter(out), [&](const Frame& f) { return f.command == command; });
  return out;
}

class SocialTest : public ::testing::Test {
 protected:
  // The link is owned here, so a Someone can be moved but not copied. Each one is a local of its
  // test body and is destroyed before the harness of the fixture.
  struct Someone {
    std::unique_ptr<test::LinkDriver> link;
    test::Entered entered;
    int32_t id() const { return entered.charId; }
  };
  // The counter goes up before use, so links are numbered 1, 2, 3 and no two players share a
  // number. Keys have to be exchanged before the guest enters. The tests use gender to place
  // players on different home maps.
  Someone enter(const std::string& name, int gender = 0) {
    Someone s{harness.driver(++links), {}};
    s.link->exchangeKeys();
    s.entered = s.link->enterAsNewGuest(name, gender);
    return s;
  }
  // Reads what the server stores, not what the client was told. The character must exist, because
  // the lookup result is dereferenced unchecked.
  CharacterPlay& play(const Someone& s) { return harness.backend.store().character(s.id())->play; }
  // Empties the sender's inbox first, so the next receive() on that link holds only what came
  // after this command. The other players' links aren't touched: a test that expects exact counts
  // or silence there has to drain them itself.
  static void send(Someone& s, int8_t command, const ByteArray& payload) {
    s.link->receive();
    s.link->send(command, payload);
  }
  static ByteArray text(const std::string& t) {
    myWriter w;
    w.writeUTF(t);
    return *w.getData();
  }

  test::WorldHarness harness{test::testConfig({})};
  uint64_t links = 0;
};

TEST_F(SocialTest, WorldChatReachesEveryMapAndPrivateChatOnlyItsReader) {
  auto a = enter("Người Nói");
  auto b = enter("Người Nghe", 1);  // another home map
  auto c = enter("Người Ngoài", 2);
  // Without two different maps the chat below would prove nothing about reaching beyond the
  // sender's own map.
  ASSERT_NE(a.entered.map.mapID, b.entered.map.mapID);
  // Drops what piled up while the players entered, since the counts below expect exactly one chat
  // line.
  b.link->receive();
  c.link->receive();

  send(a, toServer::CHAT_GLOBAL, text("  Chào cả thế giới  "));
  // The sender is in the list too: world chat comes back to its author, with the outer spaces
  // trimmed off.
  for (Someone* s : {&a, &b, &c}) {
    const auto lines = only(s->link->receive(), toClient::MESSAGE_LOG);
    ASSERT_EQ(lines.size(), 1u);
    const auto line = decodeFrame<MessageLogLine>(lines[0]);
    EXPECT_EQ(line.name, "Người Nói");
    EXPECT_EQ(line.text, "Chào cả thế giới");
    EXPECT_EQ(line.charId, a.id());
    EXPECT_EQ(line.kind, MessageLogLine::WORLD);
  }

  send(a, toServer::CHAT_PLAYER, encode(PrivateChat{b.id(), "Chỉ mình bạn"}));
  // The sender gets no frame at all for a private message that was delivered, neither an echo nor
  // a notice.
  EXPECT_TRUE(a.link->receive().empty());
  const auto toB = only(b.link->receive(), toClient::MESSAGE_LOG);
  ASSERT_EQ(toB.size(), 1u);
  EXPECT_EQ(decodeFrame<MessageLogLine>(toB[0]).kind, MessageLogLine::PRIVATE);
  EXPECT_EQ(decodeFrame<MessageLogLine>(toB[0]).text, "Chỉ mình bạn");
  EXPECT_TRUE(c.link->receive().empty());

  // An empty "told" means the server drops the message silently, as it does for a message to
  // oneself and for one of spaces only. 201 letters are too many and do bring a notice.
  const struct {
    const char* what;
    ByteArray payload;
    int8_t command;
    std::vector<std::string> told;
  } refused[] = {
      {"to nobody online", encode(PrivateChat{987654, "Alo"}), toServer::CHAT_PLAYER, {"Người chơi này không trực tuyến"}},
      {"to oneself", encode(PrivateChat{a.id(), "Alo"}), toServer::CHAT_PLAYER, {}},
      {"empty", text("   "), toServer::CHAT_GLOBAL, {}},
      {"too long", text(std::string(201, 'a')), toServer::CHAT_GLOBAL, {"Tin nhắn quá dài"}},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    send(a, r.command, r.payload);
    EXPECT_EQ(infoLines(a.link->receive()), r.told);
    EXPECT_TRUE(b.link->receive().empty());
  }
}

TEST_F(SocialTest, TheFriendListIsKeptWithTheCharacter) {
  auto a = enter("Chủ Danh Sách");
  auto b = enter("Bạn Thứ Nhất");
  auto c = enter("Bạn Thứ Hai");
  // Reading the changes empties the inbox of a, so frames of other kinds are lost with it. A check
  // that needs both the changes and the info lines must call receive() once and search that batch.
  auto friends = [&] {
    std::vector<PlayerListChange> changes;
    for (const auto& f : only(a.link->receive(), toClient::FRIENDS)) changes.push_back(decodeFrame<PlayerListChange>(f));
    return changes;
  };

  send(a, toServer::FRIEND, encode(FriendRequest{FriendRequest::ADD, b.id()}));
  auto changes = friends();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].action, PlayerListChange::ADD);
  ASSERT_EQ(changes[0].entries.size(), 1u);
  // The last field tells whether the friend is online: true here, false in the list after the
  // disconnect below.
  EXPECT_EQ(changes[0].entries[0], (PlayerEntry{b.id(), "Bạn Thứ Nhất", 0, true}));
  send(a, toServer::ADD_FRIEND, text("BẠN THỨ HAI"));
  ASSERT_EQ(friends().size(), 1u) << "by the name it plays under, in any case";
  // The stored list keeps the order in which friends were added, and both ways of adding, by id
  // and by name, write to it.
  EXPECT_EQ(play(a).friends, (std::vector<int32_t>{b.id(), c.id()}));

  const struct {
    const char* what;
    int8_t command;
    ByteArray payload;
    const char* told;
  } refused[] = {
      {"twice", toServer::FRIEND, encode(FriendRequest{FriendRequest::ADD, b.id()}), "Bạn Thứ Nhất đã là bạn của bạn"},
      {"oneself", toServer::FRIEND, encode(FriendRequest{FriendRequest::ADD, a.id()}), "Không tìm thấy người chơi này"},
      {"nobody", toServer::FRIEND, encode(FriendRequest{FriendRequest::ADD, 424242}), "Không tìm thấy người chơi này"},
      {"a name nobody plays", toServer::ADD_FRIEND, text("Không Ai"), "Không tìm thấy người chơi đang trực tuyến có tên này"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    send(a, r.command, r.payload);
    // Received once and kept, because a second receive() would no longer have these frames and the
    // notice check would fail.
    const auto frames = a.link->receive();
    EXPECT_TRUE(only(frames, toClient::FRIENDS).empty());
    EXPECT_EQ(infoLines(frames), std::vector<std::string>{r.told});
  }
  // None of the four refusals changed the stored list, the repeated add included.
  EXPECT_EQ(play(a).friends.size(), 2u);

  send(a, toServer::FRIEND, encode(FriendRequest{FriendRequest::REMOVE, c.id()}));
  changes = friends();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].action, PlayerListChange::REMOVE);
  EXPECT_EQ(play(a).friends, std::vector<int32_t>{b.id()});

  // Tells the world directly that the link is gone. The friendship must outlast it: the entry
  // still comes with its name, only marked offline.
  harness.world.disconnected(b.link->link());
  // Opening the list concerns no single player, so the id is just -1.
  send(a, toServer::FRIEND, encode(FriendRequest{FriendRequest::OPEN, -1}));
  changes = friends();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].action, PlayerListChange::LIST);
  EXPECT_EQ(changes[0].entries, (std::vector<PlayerEntry>{{b.id(), "Bạn Thứ Nhất", 0, false}})) << "gone offline";
}

TEST_F(SocialTest, AThrownAwayItemIsGoneFromTheBag) {
  auto a = enter("Người Dọn");
  // The test depends on a new character starting with something in the first bag slot, so it stops
  // here if that ever changes.
  ASSERT_FALSE(play(a).bag[0].empty());
  // The first field is the step, 1 for the request and 2 for the later confirmation, and the last
  // one is the bag slot. The request alone already empties the slot.
  send(a, toServer::USE_ITEM, encode(UseItem{1, UseItem::FROM_BAG, 0}));
  const auto frames = a.link->receive();
  const auto bag = only(frames, toClient::BAG);
  ASSERT_EQ(bag.size(), 1u);
  // Quantity 0 for slot 0 is how the client learns that the slot is now empty.
  EXPECT_EQ(decodeFrame<BagUpdate>(bag[0]).quantity, 0);
  EXPECT_EQ(decodeFrame<BagUpdate>(bag[0]).index, 0);
  EXPECT_TRUE(play(a).bag[0].empty());
  EXPECT_EQ(infoLines(frames), std::vector<std::string>{"Đã vứt bỏ Bình hồi máu"});
  // The confirmation a client may send after it finds the slot empty.
  send(a, toServer::USE_ITEM, encode(UseItem{2, UseItem::FROM_BAG, 0}));
  // By now the slot is empty, so the confirmation must neither throw anything else away nor bring
  // an error message.
  EXPECT_TRUE(a.link->receive().empty());
}

TEST_F(SocialTest, GoingToAnotherPlayerPutsTheAskerWhereThatPlayerStands) {
  auto a = enter("Người Tìm");
  auto b = enter("Người Được Tìm", 1);  // another home map
  ASSERT_NE(a.entered.map.mapID, b.entered.map.mapID);
  // playing() gives a null pointer for a character it doesn't find, hence the check before the
  // pointer is used.
  server::Player* target = harness.world.playing(b.id());
  ASSERT_NE(target, nullptr);
  auto asked = [](int32_t id) {
    myWriter w;
    w.writeInt(id);
    return *w.getData();
  };

  send(a, toServer::GOTO_PLAYER, asked(b.id()));
  // The frames are read and dropped, because the result is checked on the server's own player
  // objects.
  a.link->receive();
  const server::Player* me = harness.world.playing(a.id());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->zone->map().id, target->zone->map().id);
  // The same map isn't enough: a map has numbered zones, and the asker must land in the target's.
  EXPECT_EQ(me->zone->number(), target->zone->number());
  EXPECT_EQ(me->x, target->x);

  send(a, toServer::GOTO_PLAYER, asked(424242));
  EXPECT_EQ(infoLines(a.link->receive()), std::vector<std::string>{"Người chơi này không trực tuyến"});
  send(a, toServer::GOTO_PLAYER, asked(a.id()));
  EXPECT_TRUE(a.link->receive().empty()) << "to oneself: nothing";
}

TEST_F(SocialTest, ATradeInvitationReachesThePlayerOfTheZone) {
  auto a = enter("Người Mời");
  auto b = enter("Người Được Mời");
  // Both guests use the default gender and so start on the same map, which the invitation needs.
  ASSERT_EQ(a.entered.map.mapID, b.entered.map.mapID);
  b.link->receive();
  myWriter w;
  // The request is the action byte 0 and the id of the invited player. The invitation that arrives
  // has the same shape, but with the id of the inviter: a names b, and b reads a.
  w.writeByte(0);
  w.writeInt(b.id());
  send(a, toServer::TRADE, *w.getData());
  const auto frames = b.link->receive();
  const auto invites = only(frames, toClient::TRADE);
  ASSERT_EQ(invites.size(), 1u);
  myReader r(invites[0].payload);
  EXPECT_EQ(r.readByte(), 0);
  EXPECT_EQ(r.readInt(), a.id());
  EXPECT_EQ(infoLines(frames), std::vector<std::string>{"Người Mời muốn giao dịch với bạn"});
}

}  // namespace
}  // namespace kvo::server
