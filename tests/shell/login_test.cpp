// The login screen: which account a login uses, the registration rules, remembering the
// account; and the character creation name rules.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/FeatureRegistry.h"
#include "platform/RawInput.h"

#include "protocol/ISession.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "wire/Commands.h"
#include "wire/myReader.h"
#include "shell/CreateCharScr.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "shell/support/FakeSession.h"
#include "shell/support/ShellFixture.h"
#include "storage/Rms.h"
#include "world/formats/GameContent.h"

namespace kvo::test {
namespace {

// Keeps what the Service sends.
class RecordingSession : public ISession {
 public:
  void sendMessage(Message message) override { sent.push_back(std::move(message)); }
  std::vector<Message> sent;
};

// Builds a string as readUTF expects it: a two-byte length, high byte first, then the bytes. The
// length counts bytes, not characters: 300 bytes give 1 and 44, since 1 * 256 + 44 = 300.
ByteArray text(const std::string& s) {
  ByteArray out{static_cast<int8_t>(s.size() >> 8), static_cast<int8_t>(s.size())};
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

struct SentLogin {
  std::string user, pass;
  int type = -1;
};

// The first payload byte tells a login from other requests, so a payload that is absent or empty
// has to be ruled out before it is indexed.
bool isLoginRequest(Message& m) {
  const OptionalBytes data = m.getData();
  return m.command == -29 && data && !data->empty() && (*data)[0] == 0;
}

// Notes, at each "login sent" event, how many login requests had left by then.
class LoginWatcher final : public Feature {
 public:
  explicit LoginWatcher(RecordingSession& sent) : sent_(sent) {}
  std::string_view name() const override { return "LoginWatcher"; }
  bool onEvent(const GameEvent& event) override {
    if (!std::holds_alternative<event::LoginSent>(event)) return false;
    // The count is cumulative, which makes the order visible: two logins give 1, 2 if each event
    // follows its request, but 0, 1 if it came before.
    sentAt.push_back(std::count_if(sent_.sent.begin(), sent_.sent.end(), isLoginRequest));
    return false;
  }
  std::vector<long> sentAt;

 private:
  // Only borrowed: the recording session must outlive the watcher. LoginTest declares it first, so
  // it is also destroyed last.
  RecordingSession& sent_;
};

class LoginTest : public ShellFixture {
 protected:
  void TearDown() override {
    // The watcher is a member of this fixture, so it is taken off the feature list while the
    // variant is still up and before the member itself goes away.
    v1().features().remove(watcher);
    ShellFixture::TearDown();
  }
  void SetUp() override {
    ShellFixture::SetUp();
    start();
    runUntilUp();
    auto fake = std::make_unique<FakeSession>();
    // The raw pointer has to be taken before the move below, which hands ownership to the variant
    // and leaves the unique_ptr null.
    session = fake.get();
    session->connected = true;
    v1().setSessions(std::move(fake), nullptr);
    // Two separate doubles: FakeSession plays the connection and counts connects and closes, while
    // requests of the Service land in sent.
    v1().service().setSession(&sent);
    login().switchToMe();
    v1().features().add(watcher);
  }
  LoginScr& login() { return v1().loginScr(); }
  Rms& rms() { return v1().rms(); }
  // Decodes all login requests recorded so far, in sending order. Nothing is reset between calls,
  // so the tests compare running totals.
  std::vector<SentLogin> logins() {
    std::vector<SentLogin> out;
    for (Message& m : sent.sent) {
      if (!isLoginRequest(m)) continue;
      const OptionalBytes data = m.getData();
      myReader r(*data);
      r.readByte();
      SentLogin l;
      l.user = r.readUTF();
      l.pass = r.readUTF();
      // This string is not checked, but it must be read to get past it to the type byte.
      r.readUTF();
      l.type = r.readByte();
      out.push_back(l);
    }
    return out;
  }
  // The server's message, as the game session hands it over, and the frame step that
  // carries out the login steps it asked for.
  void receive(int8_t command, ByteArray payload) {
    Message msg(command, std::move(payload));
    v1().controller().onMessage(msg);
    frames();
  }
  // Returns nothing unless the message dialog is the one showing. Its wrapped lines are joined
  // with single spaces, so the expected texts do not depend on where a line breaks.
  std::string dialogText() {
    GameCanvas& c = v1().gameCanvas();
    if (c.currentDialog != c.msgdlg.get()) return "";
    std::string text;
    for (const auto& line : c.msgdlg->info) text += (text.empty() ? "" : " ") + line;
    return text;
  }
  RecordingSession sent;
  LoginWatcher watcher{sent};
  FakeSession* session = nullptr;
};

TEST_F(LoginTest, StoredAccountWinsOverTheGuestAndTheGuestLogsInAsType1) {
  rms().saveRMSString("userAo0", "khach1");
  rms().saveRMSString("acc", "");
  rms().saveRMSString("pass", "");
  login().doLogin();
  rms().saveRMSString("acc", "0912345678");
  rms().saveRMSString("pass", "bimat");
  // The guest record is still stored here, so this login shows that the account is preferred and
  // not merely that it works.
  login().doLogin();
  const auto l = logins();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].user, "khach1");
  EXPECT_EQ(l[0].type, 1);
  EXPECT_EQ(l[1].user, "0912345678");
  EXPECT_EQ(l[1].pass, "bimat");
  EXPECT_EQ(l[1].type, 0);
  // The features hear of each login right after its request has left.
  EXPECT_EQ(watcher.sentAt, (std::vector<long>{1, 2}));
}

TEST_F(LoginTest, AStoredAccountWithoutPasswordFocusesThePasswordAndSendsNothing) {
  rms().saveRMSString("acc", "0912345678");
  rms().saveRMSString("pass", "");
  login().doLogin();
  EXPECT_TRUE(logins().empty());
  // Focus 1 is the password field, as the next check confirms.
  EXPECT_EQ(login().focus, 1);
  EXPECT_TRUE(login().tfPass.isFocused());
  rms().deleteRecord("acc");
  rms().deleteRecord("pass");
  login().doLogin();  // nothing stored: nothing happens
  EXPECT_TRUE(logins().empty());
}

TEST_F(LoginTest, LoginWhileOfflineSaysTheServerIsGone) {
  session->connected = false;
  rms().saveRMSString("acc", "0912345678");
  rms().saveRMSString("pass", "bimat");
  login().doLogin();
  EXPECT_EQ(dialogText(), "Máy chủ tắt hoặc mất sóng");
}

TEST_F(LoginTest, RegistrationRules) {
  // Names made of digits are judged as phone numbers: 1912345678 has ten digits but a wrong start,
  // 0912345 is too short. The rest are judged as mail addresses: ten@gmail has no dot after the @,
  // and ab.cd has no @.
  struct Case {
    const char* user;
    const char* pass;
    const char* refusal;  // nullptr: the confirmation is shown
  } cases[] = {
      {"", "x", "Bạn chưa nhập email hoặc số di động."},
      {"0912345678", "", "Bạn chưa nhập mật khẩu"},
      {"abcd", "x", "Tên tài khoản phải nhiều hơn 5 ký tự"},
      {"0912345678", "x", nullptr},
      {"84918765432", "x", nullptr},
      {"1912345678", "x", "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432"},
      {"0912345", "x", "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432"},
      {"ten@gmail", "x", "Địa chỉ mail không hợp lệ"},
      {"ab.cd", "x", "Địa chỉ mail không hợp lệ"},
      {"a@b.c", "x", nullptr},  // exactly 5 characters passes the length rule
  };
  for (const auto& c : cases) {
    // Without this, a case that opens no dialog would be judged by the text of the case before it.
    v1().gameCanvas().endDlg();
    login().tfUser.setText(c.user);
    login().tfPass.setText(c.pass);
    login().doRegister();
    const std::string shown = dialogText();
    if (c.refusal) {
      // rfind from position 0 matches only at the start, so the dialog may say more after the
      // expected refusal.
      EXPECT_EQ(shown.rfind(c.refusal, 0), 0u) << c.user << ": " << shown;
    } else {
      EXPECT_NE(shown.find(std::string(": ") + c.user), std::string::npos) << c.user << ": " << shown;
      EXPECT_NE(shown.find("Mật khẩu: x"), std::string::npos) << shown;
    }
  }
  // Even the three accepted rows get no further than the confirmation.
  EXPECT_TRUE(sent.sent.empty()) << "a check sends nothing";
}

TEST_F(LoginTest, RememberSwitchDecidesWhatIsKept) {
  login().tfUser.setText("  TenToi@Mail.vn ");
  login().tfPass.setText(" BiMat ");
  login().isCheck = true;
  // Both fields lose the spaces around them, but only the account is put in lower case. The
  // password keeps its capitals, since changing them would make it a different password.
  login().savePass();
  EXPECT_EQ(rms().loadRMSInt("check"), 1);
  EXPECT_EQ(rms().loadRMSString("acc"), "tentoi@mail.vn");
  EXPECT_EQ(rms().loadRMSString("pass"), "BiMat");
  login().perform(LoginScr::CHECK, {});
  EXPECT_FALSE(login().isCheck);
  login().savePass();
  // Off is stored as 2, a value of its own beside the 1 for on.
  EXPECT_EQ(rms().loadRMSInt("check"), 2);
  EXPECT_EQ(rms().loadRMSString("acc"), "");
  EXPECT_EQ(rms().loadRMSString("pass"), "");
}

// The login steps the server's messages call for take effect at once: records, the session,
// and the requests that leave as bytes.
TEST_F(LoginTest, ATemporaryAccountFromTheServerIsKeptAndLoggedInWith) {
  session->connected = false;
  receive(cmd::toClient::GUEST_ACCOUNT, text("khach9"));
  EXPECT_EQ(session->connects, 1) << "connect if needed";
  EXPECT_EQ(rms().loadRMSString("userAo0"), "khach9");
  EXPECT_EQ(rms().loadRMSString("passAo0"), "");
  EXPECT_EQ(login().tfUser.getText(), "khach9");
  // Order matters here: the client type goes out first, then the login that logins() finds below.
  ASSERT_EQ(sent.sent.size(), 2u);
  EXPECT_EQ(sent.sent[0].command, cmd::NOT_LOGIN);
  EXPECT_EQ((*sent.sent[0].getData())[0], cmd::toServer::notLogin::CLIENT_TYPE);
  const auto l = logins();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].user, "khach9");
  EXPECT_EQ(l[0].type, 1);
  EXPECT_EQ(watcher.sentAt, (std::vector<long>{1}));
  EXPECT_TRUE(login().isLogin2);
}

TEST_F(LoginTest, AnAcceptedLoginStartsAgainOnAFreshSessionAndASavedOneLogsInAgain) {
  rms().saveRMSString("userAo0", "khach1");
  rms().saveRMSString("acc", "0912345678");
  rms().saveRMSString("pass", "bimat");
  receive(cmd::toClient::LOGIN_ANSWER, ByteArray{1});
  EXPECT_EQ(rms().loadRMSString("userAo0"), "") << "the temporary account is forgotten";
  EXPECT_EQ(session->closes, 1);
  // The guest is forgotten before this login, which therefore uses the stored account.
  ASSERT_EQ(logins().size(), 1u);
  EXPECT_EQ(logins()[0].user, "0912345678");

  receive(cmd::toClient::LOGIN_SAVED, {});
  // A running total again: one login from the first answer and one from this message.
  EXPECT_EQ(logins().size(), 2u);
}

TEST_F(LoginTest, DataVersionsKeepTheTypedAccountAndBackToLoginClosesTheSession) {
  login().tfUser.setText("TenToi");
  login().tfPass.setText("BiMat");
  // The switch must be on, or savePass would not keep the typed account.
  login().isCheck = true;
  receive(cmd::NOT_MAP, ByteArray{cmd::toClient::notMap::DATA_VERSIONS, 1, 1, 1, 1, 0});
  EXPECT_EQ(rms().loadRMSString("acc"), "tentoi") << "the password is saved";
  EXPECT_EQ(rms().loadRMSString("pass"), "BiMat");
  receive(cmd::toClient::BACK_TO_LOGIN, {});
  EXPECT_EQ(session->closes, 1);
  EXPECT_EQ(v1().gameCanvas().currentScreen, &login());
  EXPECT_EQ(v1().controller().stage(), Stage::Connected);
}

TEST_F(LoginTest, FieldsCapOverlongTextAtACharacterBoundary) {
  login().tfUser.setText(std::string(70, 'a'));
  EXPECT_EQ(login().tfUser.getText().size(), LoginScr::MAX_ACCOUNT_BYTES);
  login().tfPass.setFocus(true);
  login().tfPass.setText(std::string(63, 'b'));
  // 63 + 3 makes 66 bytes. Cutting the character to fit would leave part of a UTF-8 sequence in
  // the field.
  login().tfPass.insertText("ệ");  // three bytes would pass the cap: refused whole
  EXPECT_EQ(login().tfPass.getText(), std::string(63, 'b'));
  // Key -8 deletes the last character, here one byte, so 63 becomes 62.
  login().tfPass.keyPressed(-8);
  EXPECT_EQ(login().tfPass.getText().size(), 62u);
}

TEST_F(LoginTest, TypedTextReachesTheFocusedFieldThroughThePlatformTextInput) {
  login().tfUser.clear();
  login().tfPass.clear();
  ASSERT_TRUE(engine->textInputActive()) << "the focused field starts the text input";
  // Injected input is only queued; the frames that follow carry it to the field.
  inject(RawInput::typed("Người chơi"));
  frames(2);
  EXPECT_EQ(login().tfUser.getText(), "Người chơi");
  key(SDLK_BACKSPACE);
  EXPECT_EQ(login().tfUser.getText(), "Người chơ");
  // Tab moves the focus to the password, so the next text must land there and leave the account as
  // it was.
  key(SDLK_TAB);
  inject(RawInput::typed("mật"));
  frames(2);
  EXPECT_EQ(login().tfPass.getText(), "mật");
  EXPECT_EQ(login().tfUser.getText(), "Người chơ");
}

TEST_F(LoginTest, CharacterNameRules) {
  struct Case {
    std::string name;
    std::optional<std::string> refusal;
  } cases[] = {
      {"", "Bạn chưa nhập tên nhân vật"},
      {"Tèo", "Tên nhân vật quá ngắn"},
      {"Abcd", "Tên nhân vật quá ngắn"},
      {"Abcde", std::nullopt},
      {"Người Chơi Mười", std::nullopt},           // 15 characters
      {"Người Chơi Mười1", "Tên nhân vật không được quá 15 kí tự"},  // 16
  };
  // Length is counted in characters, not bytes: the 15 character name takes 22 bytes in UTF-8 and
  // still passes. The lower limit is five, so Abcd fails and Abcde passes.
  for (const auto& c : cases) EXPECT_EQ(CreateCharScr::nameRefusal(c.name), c.refusal) << c.name;
}

}  // namespace
}  // namespace kvo::test

namespace kvo::test {
namespace {

// The creation's hairs, body and legs are the game data's own, so its preview is the figure
// the new character will have.
TEST(CreateCharacter, HairsBodyAndLegsAreTheGameDatas) {
  const formats::GameContent& content = formats::GameContent::builtin();
  // This has to stop the test when it fails, because the loop uses one race index for both tables.
  ASSERT_EQ(content.characters.size(), CreateCharScr::hairID.size());
  for (size_t race = 0; race < content.characters.size(); ++race) {
    const formats::CharacterLook& look = content.characters[race];
    EXPECT_EQ(CreateCharScr::defaultBody[race], look.body) << race;
    EXPECT_EQ(CreateCharScr::defaultLeg[race], look.leg) << race;
    for (int32_t hair : CreateCharScr::hairID[race]) EXPECT_TRUE(content.isHead(hair)) << race << " " << hair;
    EXPECT_EQ(CreateCharScr::hairID[race][0], look.head) << "the first hair is the race's own head";
  }
}

}  // namespace
}  // namespace kvo::test
