// The game server's voice control: registration, grants with fresh tokens once the voice
// server lets them in, the deny reasons, membership and microphone relays, reports, and the
// token sets as players come and go (the voice server is a stand-in here).
#include "voiceplane/VoiceControl.h"

#include <gtest/gtest.h>

#include "wire/messages/Voice.h"

namespace kvo::server {
namespace {

namespace v = messages::voice;

// Takes the place of the voice server and lets a test decide when and how a change of tokens ends.
// A request stays open until VoiceControl collects it through takeDone(), which the tests bring
// about with poll().
class FakeRooms : public VoiceRoomService {
 public:
  bool up = true;
  // Read when the results are collected, not when the tokens are set, so it decides the outcome of
  // every request still open at that moment.
  bool succeed = true;
  std::map<std::string, std::vector<std::string>> tokens;  // as last set per room
  std::vector<uint64_t> requests;

  bool available() const override { return up; }
  std::string baseUrl() const override { return "voice+tls://127.0.0.1:1#sha256=" + std::string(64, 'a'); }
  // Each call replaces the whole set of the room, so a token left out of the new list is gone. An
  // id of 0 stores the tokens but leaves nothing to confirm later.
  void setRoomTokens(uint64_t id, const std::string& room, std::vector<std::string> t) override {
    tokens[room] = std::move(t);
    if (id) requests.push_back(id);
  }
  std::vector<std::pair<uint64_t, bool>> takeDone() override {
    std::vector<std::pair<uint64_t, bool>> done;
    for (auto id : requests) done.emplace_back(id, succeed);
    // Each request is reported once. Without the clear, the next poll would be told of the same
    // results again.
    requests.clear();
    return done;
  }
};

struct Received {
  int32_t to;
  ByteArray payload;
  // The first payload byte is the message type. An empty payload counts as type 0, so the byte is
  // never read when there is none.
  int8_t type() const { return payload.empty() ? 0 : payload[0]; }
};

class VoiceControlTest : public ::testing::Test {
 protected:
  VoiceControlTest()
      : control(&rooms, log, [this](int32_t to, const ByteArray& p) { got.push_back({to, p}); }) {}

  // Builds the message as bytes and reads it back, so the tests pass through the same parsing as a
  // client's request. Without fields only the type byte is sent. The default map 5 and zone 0 give
  // the room "kvo-m5-z0".
  void send(int32_t charId, int8_t type, const std::function<void(myWriter&)>& fields = {}, int map = 5, int zone = 0) {
    myWriter w;
    w.writeByte(type);
    if (fields) fields(w);
    myReader r(w.getData().value_or(ByteArray{}));
    control.onMessage(charId, map, zone, r);
  }
  void registerPuid(int32_t charId, const std::string& puid) {
    send(charId, v::T_REGISTER, [&](myWriter& w) { w.writeUTF(puid); });
  }
  // Joins and also collects the voice server's answer, so the grant or denial is there on return.
  // A test that needs the request still pending sends T_JOIN itself and polls later.
  void join(int32_t charId, int map = 5, int zone = 0) {
    send(charId, v::T_JOIN, {}, map, zone);
    control.poll();
  }
  // Searches everything sent since the test began or since got was last cleared, so the counts add
  // up over several steps.
  std::vector<Received> to(int32_t charId, int8_t type) const {
    std::vector<Received> out;
    for (const auto& r : got) {
      if (r.to == charId && r.type() == type) out.push_back(r);
    }
    return out;
  }
  // Decodes the newest grant, leaving out the type byte that comes before the fields. A grant must
  // already have been sent to this character.
  messages::VoiceJoinOk grantOf(int32_t charId) const {
    auto grants = to(charId, v::S_JOIN_OK);
    EXPECT_FALSE(grants.empty());
    myReader r(ByteArray(grants.back().payload.begin() + 1, grants.back().payload.end()));
    messages::VoiceJoinOk g;
    g.read(r);
    EXPECT_EQ(r.available(), 0) << "S_JOIN_OK carries nothing after hardMuted";
    return g;
  }
  // Gives -1 when there was no denial, because 0 is itself a reason: the one for a player without
  // a registered id.
  int8_t lastDeny(int32_t charId) const {
    auto denies = to(charId, v::S_JOIN_DENY);
    return denies.empty() ? -1 : denies.back().payload.at(1);
  }

  ServerLog log;
  FakeRooms rooms;
  std::vector<Received> got;
  // Declared last on purpose: members are built in order of declaration, and the control needs the
  // log, the rooms and the list its send callback fills.
  VoiceControl control;
};

TEST_F(VoiceControlTest, RegistrationChecksTheProductUserId) {
  struct Case {
    std::string puid;
    int8_t ok;
  } cases[] = {{std::string(32, 'a'), 1}, {"ab-12_CD", 1}, {"", 0}, {std::string(65, 'a'), 0}, {"a b", 0}, {"a\nb", 0}};
  for (const auto& c : cases) {
    // Cleared for every case, so that the single answer expected below belongs to this id and not
    // to an earlier one.
    got.clear();
    registerPuid(1, c.puid);
    ASSERT_EQ(to(1, v::S_REGISTER_OK).size(), 1u);
    EXPECT_EQ(to(1, v::S_REGISTER_OK)[0].payload, (ByteArray{v::S_REGISTER_OK, c.ok})) << c.puid;
  }
}

TEST_F(VoiceControlTest, BeforeTheGameOnlyARegistrationIsAnswered) {
  // The call is static and takes only the reader, so it works without a character, map or room. A
  // join depends on those and gets no answer, which shows as an empty result.
  const auto answer = [](const std::function<void(myWriter&)>& body) {
    myWriter w;
    body(w);
    myReader r(w.getData().value_or(ByteArray{}));
    return VoiceControl::answerBeforeGame(r);
  };
  EXPECT_EQ(answer([](myWriter& w) { w.writeByte(v::T_REGISTER); w.writeUTF("p1"); }), (ByteArray{v::S_REGISTER_OK, 1}));
  EXPECT_EQ(answer([](myWriter& w) { w.writeByte(v::T_REGISTER); w.writeUTF(""); }), (ByteArray{v::S_REGISTER_OK, 0}));
  EXPECT_FALSE(answer([](myWriter& w) { w.writeByte(v::T_JOIN); }));
}

TEST_F(VoiceControlTest, AGrantWaitsForTheVoiceServerAndCarriesEveryField) {
  registerPuid(1, "p1");
  // Sent without the join helper, which would poll at once and hide the time between the request
  // and the grant.
  send(1, v::T_JOIN);
  EXPECT_TRUE(to(1, v::S_JOIN_OK).empty()) << "no grant before the voice server lets the token in";
  control.poll();
  const auto g = grantOf(1);
  EXPECT_EQ(g.roomId, "kvo-m5-z0");
  EXPECT_EQ(g.baseUrl, rooms.baseUrl());
  EXPECT_EQ(g.token.size(), 32u);
  EXPECT_FALSE(g.hardMuted);
  // The voice server must hold exactly the token the player was given: a missing one would lock
  // the player out, an extra one would let someone else in.
  EXPECT_EQ(rooms.tokens["kvo-m5-z0"], std::vector<std::string>{g.token});

  // Asking again (the voice platform refused the token) gives a fresh one, the old one goes.
  join(1);
  const auto again = grantOf(1);
  EXPECT_NE(again.token, g.token);
  EXPECT_EQ(rooms.tokens["kvo-m5-z0"], std::vector<std::string>{again.token});
  EXPECT_EQ(to(1, v::S_ROOM_MEMBERS).size(), 1u) << "the member list goes out once per membership";
}

TEST_F(VoiceControlTest, DenyReasons) {
  // No voice on this server.
  VoiceControl off(nullptr, log, [this](int32_t t, const ByteArray& p) { got.push_back({t, p}); });
  // Hand-made messages of one byte, because the send helper always talks to the control that has a
  // voice server.
  myReader joinMsg(ByteArray{v::T_JOIN});
  off.onMessage(9, 1, 0, joinMsg);
  EXPECT_EQ(lastDeny(9), v::DENY_VOICE_OFF);
  myReader testMsg(ByteArray{v::T_TEST});
  off.onMessage(9, 1, 0, testMsg);
  // The count covers both requests: the join and the microphone test are each denied when there is
  // no voice.
  EXPECT_EQ(to(9, v::S_JOIN_DENY).size(), 2u);

  rooms.up = false;
  registerPuid(1, "p1");
  join(1);
  EXPECT_EQ(lastDeny(1), v::DENY_VOICE_OFF) << "voice server unreachable";
  rooms.up = true;

  join(2);
  EXPECT_EQ(lastDeny(2), 0) << "no product user id registered";

  // The first request is left unpolled, so the second meets a pending one and is denied. Once the
  // grant is out, asking again is allowed and brings a new token.
  send(1, v::T_JOIN);  // its grant still on its way
  send(1, v::T_JOIN);
  EXPECT_EQ(lastDeny(1), v::DENY_ALREADY_IN_ROOM);
  control.poll();

  // Fills room "kvo-m7-z1" to the last place with characters from 100 upwards, so player 3 is the
  // first one too many.
  for (int32_t c = 100; c < 100 + static_cast<int32_t>(VoiceControl::kRoomCapacity); ++c) {
    registerPuid(c, "p" + std::to_string(c));
    join(c, 7, 1);
  }
  registerPuid(3, "p3");
  join(3, 7, 1);
  EXPECT_EQ(lastDeny(3), v::DENY_OVERLOADED);

  // The join itself is accepted here and fails only when poll() collects the result. The player
  // then gets a denial and must not be left as a member.
  rooms.succeed = false;  // the voice server refused the change
  registerPuid(4, "p4");
  join(4, 8, 0);
  EXPECT_EQ(lastDeny(4), v::DENY_VOICE_OFF);
  EXPECT_FALSE(control.roomOf(4));
}

TEST_F(VoiceControlTest, MembersAndMicrophoneStatesReachTheRoom) {
  registerPuid(1, "p1");
  registerPuid(2, "p2");
  join(1);
  // Sent before the second player joins, because the point is that a newcomer also learns the
  // states set earlier.
  send(1, v::T_MIC_STATE, [](myWriter& w) { w.writeByte(v::MIC_ACTIVE); });
  join(2);

  // The newcomer gets the whole list and the states known; the others hear of it.
  const auto list = to(2, v::S_ROOM_MEMBERS);
  ASSERT_EQ(list.size(), 1u);
  std::vector<messages::VoiceMember> members;
  myReader r(ByteArray(list[0].payload.begin() + 1, list[0].payload.end()));
  messages::VoiceRoomMembers::readEach(r, [&](const messages::VoiceMember& m) { members.push_back(m); });
  EXPECT_EQ(members, (std::vector<messages::VoiceMember>{{1, "p1"}, {2, "p2"}}));
  // After the type come four bytes of character id, highest byte first, and then the state: 0, 0,
  // 0, 1 is character 1.
  EXPECT_EQ(to(2, v::S_MEMBER_STATE).back().payload, (ByteArray{v::S_MEMBER_STATE, 0, 0, 0, 1, v::MIC_ACTIVE}));
  // The byte after the type is 1 for a player who joined and 2 for one who left. The id follows,
  // then the text with its length in two bytes: 0, 2, 'p', '2'.
  EXPECT_EQ(to(1, v::S_MEMBER_CHANGE).back().payload, (ByteArray{v::S_MEMBER_CHANGE, 1, 0, 0, 0, 2, 0, 2, 'p', '2'}));

  send(2, v::T_MIC_STATE, [](myWriter& w) { w.writeByte(v::MIC_MUTED); });
  EXPECT_EQ(to(1, v::S_MEMBER_STATE).back().payload, (ByteArray{v::S_MEMBER_STATE, 0, 0, 0, 2, v::MIC_MUTED}));
  const size_t statesBefore = to(1, v::S_MEMBER_STATE).size();
  send(2, v::T_MIC_STATE, [](myWriter& w) { w.writeByte(9); });  // not a state: ignored
  EXPECT_EQ(to(1, v::S_MEMBER_STATE).size(), statesBefore);

  // A zone change: the room hears it left, its token no longer lets anyone in.
  const std::string tokenOf1 = grantOf(1).token;
  control.playerMoved(2);
  EXPECT_EQ(to(1, v::S_MEMBER_CHANGE).back().payload, (ByteArray{v::S_MEMBER_CHANGE, 2, 0, 0, 0, 2, 0, 2, 'p', '2'}));
  // Only the leaver's token goes. The player who stays keeps the same token and needs no new
  // grant.
  EXPECT_EQ(rooms.tokens["kvo-m5-z0"], std::vector<std::string>{tokenOf1});
  join(2, 5, 1);
  EXPECT_EQ(grantOf(2).roomId, "kvo-m5-z1");
  EXPECT_EQ(control.membersOf("kvo-m5-z0"), std::vector<int32_t>{1});

  // Leaving the game has to clear the tokens as well: with the last member gone, the room is set
  // to an empty list.
  control.playerGone(1);
  EXPECT_TRUE(rooms.tokens["kvo-m5-z0"].empty()) << "an emptied room lets nobody in";
  EXPECT_TRUE(control.membersOf("kvo-m5-z0").empty());
}

TEST_F(VoiceControlTest, EchoGrantsReportsAndAStolenIdKicks) {
  // Neither a registration nor a poll comes first: a microphone test is granted at once, in a room
  // named after the character's id.
  send(1, v::T_TEST);
  const auto echo = grantOf(1);
  EXPECT_EQ(echo.roomId, "kvo-echo-1");
  EXPECT_FALSE(echo.token.empty());
  EXPECT_FALSE(control.roomOf(1)) << "a microphone test joins no room of the server";

  send(1, v::T_REPORT, [](myWriter& w) {
    w.writeInt(42);
    w.writeByte(0);
    w.writeUTF("");
  });
  EXPECT_EQ(to(1, v::S_REPORT_ACK).size(), 1u);
  // Stops after the reported id, so the reason byte and the text are absent. The error leaves
  // onMessage, and the caller has to handle it.
  myWriter cut;
  cut.writeByte(v::T_REPORT);
  cut.writeInt(42);
  myReader cutReader(cut.getData().value_or(ByteArray{}));
  EXPECT_THROW(control.onMessage(1, 5, 0, cutReader), StreamError) << "a cut request is bad input";

  registerPuid(1, "same");
  join(1);
  // The newest registration of an id wins: the character that held it is kicked and loses its
  // room, so one id never stands for two players.
  registerPuid(2, "same");
  EXPECT_EQ(to(1, v::S_VOICE_KICK).size(), 1u);
  EXPECT_FALSE(control.roomOf(1));
}

}  // namespace
}  // namespace kvo::server
