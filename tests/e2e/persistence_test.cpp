// Accounts and characters outlive the server; the database never holds a password; the
// executable stops cleanly on SIGTERM and saves what changed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AccountDb.h"
#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "server/client/ServerProcess.h"
#include "wire/messages/Login.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

// A file that can't be opened gives an empty string, not an error, so a caller that needs content
// must check for it.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PersistenceTest : public ServerTest {};

TEST_F(PersistenceTest, RestartKeepsAccountsAndCharactersButNoPassword) {
  const std::string password = "MatKhauBiMat123";
  startServer();
  {
    // One connection registers and a second logs in; both close at the end of this block, before
    // the server is stopped.
    TestClient reg(Wire::Tcp, ports.tcp);
    reg.registerAccount("0912345678", password);
    EXPECT_TRUE(decodeFrame<messages::LoginAnswer>(reg.waitFor(toClient::LOGIN_ANSWER)).ok);
    TestClient c(Wire::Tcp, ports.tcp);
    c.login("0912345678", password);
    c.waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS);
    createAndEnter(c, "Người Bền Bỉ", 2);
  }
  EXPECT_TRUE(server.stop());
  // SQLite can leave recent writes in the -wal file, so both files are searched; a missing one
  // adds nothing.
  const std::string saved = readFile(dataDir / "accounts.db") + readFile(dataDir / "accounts.db-wal");
  // Finding the account name shows that real data was read; on an empty string the password check
  // below would pass for nothing.
  EXPECT_NE(saved.find("0912345678"), std::string::npos);
  EXPECT_EQ(saved.find(password), std::string::npos) << "the password is in the database";

  startServer();
  TestClient c(Wire::Tcp, ports.tcp);
  // The refused login and the good one share a connection, so a wrong password must not end the
  // session.
  c.login("0912345678", "wrong");
  EXPECT_FALSE(decodeFrame<messages::LoginAnswer>(c.waitFor(toClient::LOGIN_ANSWER)).ok);
  c.login("0912345678", password);
  c.waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS);
  c.sendSub(cmd::NOT_MAP, toServer::notMap::CLIENT_OK);
  const auto list = decodeFrame<messages::CharacterList>(c.waitFor(toClient::CHAR_LIST));
  ASSERT_EQ(list.characters.size(), 1u);
  EXPECT_EQ(list.characters[0].name, "Người Bền Bỉ");
}

TEST_F(PersistenceTest, DamagedDataFileStopsTheStartInsteadOfBeingOverwritten) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // server starts.
  std::ofstream(dataDir / "accounts.json") << "{ not json";
  EXPECT_THROW(startServer(), std::runtime_error);
  EXPECT_EQ(readFile(dataDir / "accounts.json"), "{ not json");
}

TEST_F(PersistenceTest, ExecutableSavesPositionsOnSigterm) {
  ServerProcess process({builtServer(), dataDir, {"--log-level", "warn"}});
  {
    TestClient c(Wire::Tcp, process.tcpPort());
    loginAsGuest(c);
    const Entered e = createAndEnter(c, "Kẻ Lang Thang", 0);
    c.move(123, e.map.info.cy);
    c.sync();
  }
  EXPECT_EQ(process.stop(), 0);
  // Opened only after the process has exited, so the row holds what the shutdown left: x 123, as
  // sent in the move.
  server::AccountDb db(dataDir / "accounts.db");
  const auto rows = db.load().characters;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].record.x, 123);
}

}  // namespace
}  // namespace kvo::test
