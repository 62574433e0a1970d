// Accounts and characters outlive the server; the database never holds a password; the
// executable stops cleanly on SIGTERM and saves what changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "AccountDb.h"
#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "wire/messages/Login.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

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
    TestClient reg(Wire::Tcp, ports.tcp);
    reg.registerAccount("0912345678", password);
    EXPECT_TRUE(decodeFrame<messages::LoginAnswer>(reg.waitFor(toClient::LOGIN_ANSWER)).ok);
    TestClient c(Wire::Tcp, ports.tcp);
    c.login("0912345678", password);
    c.waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS);
    createAndEnter(c, "Người Bền Bỉ", 2);
  }
  EXPECT_TRUE(server.stop());
  const std::string saved = readFile(dataDir / "accounts.db") + readFile(dataDir / "accounts.db-wal");
  EXPECT_NE(saved.find("0912345678"), std::string::npos);
  EXPECT_EQ(saved.find(password), std::string::npos) << "the password is in the database";

  startServer();
  TestClient c(Wire::Tcp, ports.tcp);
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
  std::ofstream(dataDir / "accounts.json") << "{ not json";
  EXPECT_THROW(startServer(), std::runtime_error);
  EXPECT_EQ(readFile(dataDir / "accounts.json"), "{ not json");
}

TEST_F(PersistenceTest, ExecutableSavesPositionsOnSigterm) {
  const char* build = std::getenv("KVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string exe = std::string(build) + "/server/kovara-server";
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::execl(exe.c_str(), exe.c_str(), "--bind", "127.0.0.1", "--tcp-port", "0", "--ws-port", "-1", "--data-dir",
            dataDir.c_str(), "--log-level", "warn", nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* lines = ::fdopen(out[0], "r");
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr) << "no start line from " << exe;
  int port = 0;
  ASSERT_EQ(std::sscanf(line, "kovara-server: tcp %d", &port), 1) << line;
  {
    TestClient c(Wire::Tcp, port);
    loginAsGuest(c);
    const Entered e = createAndEnter(c, "Kẻ Lang Thang", 0);
    c.move(123, e.map.info.cy);
    c.sync();
  }
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::fclose(lines);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  server::AccountDb db(dataDir / "accounts.db");
  const auto rows = db.load().characters;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].record.x, 123);
}

}  // namespace
}  // namespace kvo::test
