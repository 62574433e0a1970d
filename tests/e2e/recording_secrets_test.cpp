// A recording of a real login never holds a secret: a guest plays, then registers an
// account with a password and is logged in with it; neither the password nor the guest's
// name (its only credential) is anywhere in the file, while the account name is.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "e2e/support/PlayFixture.h"
#include "platform/base/mSystem.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/LoginScr.h"
#include "shell/ServerListScreen.h"
#include "storage/Rms.h"
#include "wire/record/RecordingWriter.h"

namespace kvo::test {
namespace {

class RecordingSecrets : public PlayFixture {};

TEST_F(RecordingSecrets, NoPasswordOrGuestNameOfARecordedLoginIsInTheFile) {
  const std::filesystem::path file = root / "login.kvorec";
  std::shared_ptr<record::RecordingWriter> writer;
  adjustSetup = [&](ConnectionSetup& setup) {
    writer = record::RecordingWriter::create(file, record::Header{KVO_VERSION, 0, 1, 0},
                                             [] { return mSystem::currentTimeMillis(); });
    setup.adjustSessions = [&](int tab, SessionHost& main, SessionHost& second) {
      main.tap = writer->tap({tab, false});
      second.tap = writer->tap({tab, true});
    };
  };
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  pressServerButton(m, ServerListScreen::CHOI);
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
  const std::string guest = m.rms().loadRMSString("userAo0").value_or("");
  ASSERT_GE(guest.size(), 4u);

  m.gameCanvas().doResetToLoginScr(m.serverListScreen());
  ASSERT_TRUE(runUntil([&] {
    return onScreen(m, "ServerListScreen") && m.session().isConnected() && m.serverListScreen().testConnect == 2;
  }));
  pressServerButton(m, ServerListScreen::DOI_TK);
  const std::string account = "0912345678", password = "Mk-Bi-Mat-2024";
  LoginScr& login = m.loginScr();
  login.tfUser.setText(account);
  login.tfPass.setText(password);
  login.perform(LoginScr::CONFIRM_REGISTER, {});  // registers the guest's account, then logs in with it
  ASSERT_TRUE(runUntil([&] { return m.rms().loadRMSString("userAo0").value_or("") != guest && onScreen(m, "CreateCharScr"); }))
      << "on " << screenOf(m);
  stopClient();
  writer->close();

  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes.find(password), std::string::npos);
  EXPECT_EQ(bytes.find(guest), std::string::npos);
  EXPECT_NE(bytes.find(account), std::string::npos) << "the recording has the login";
  const record::Recording recording = record::parseRecording(record::readRecordingFile(file));
  int registrations = 0, logins = 0;
  for (const record::Record& r : recording.records) {
    if (r.event != record::Event::ToServer || r.command != -29 || r.payload.empty()) continue;
    if (r.payload[0] == 1) registrations += r.redacted;
    if (r.payload[0] == 0) logins += r.redacted;
  }
  EXPECT_EQ(registrations, 1);
  EXPECT_GE(logins, 2) << "the guest's login and the account's";
}

}  // namespace
}  // namespace kvo::test
