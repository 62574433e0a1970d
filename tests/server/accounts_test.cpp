// Accounts survive a save and a load, passwords are only stored as salted hashes, and a
// save replaces the file whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AccountStore.h"
#include "AtomicFile.h"
#include "server/client/ServerFixture.h"

namespace kvo::server {
namespace {

std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AccountStoreTest, RoundTripWithoutPasswords) {
  const auto dir = test::freshDataDir("accounts");
  const auto file = dir / "accounts.json";
  {
    AccountStore store(file, 1000);
    Account& a = store.create("Ten@Mail.vn", "bi-mat-lam");
    store.addCharacter(a, CharacterRecord{0, "Người Một", 1, 2, 11, 21, 22, 300, 240, 5});
    Account& guest = store.createGuest();
    EXPECT_TRUE(guest.guest);
    EXPECT_THROW(store.create("ten@mail.VN", "x"), std::invalid_argument);
    store.save();
  }
  EXPECT_EQ(contents(file).find("bi-mat-lam"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "accounts.json.tmp"));

  AccountStore back(file, 1000);
  back.load();
  Account* a = back.find("TEN@mail.vn");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(back.verify(*a, "bi-mat-lam"));
  EXPECT_FALSE(back.verify(*a, "bi-mat-lan"));
  ASSERT_EQ(a->characters.size(), 1u);
  const auto* c = back.character(a->characters[0]);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "Người Một");
  EXPECT_EQ(c->mapId, 22);
  EXPECT_TRUE(back.characterNameTaken("người một") || back.characterNameTaken("Người Một"));
  EXPECT_EQ(back.accountCount(), 2u);
  std::filesystem::remove_all(dir);
}

TEST(AccountStoreTest, SameAccountsSaltedDifferently) {
  const auto a = PasswordHash::make("giong-nhau", 1000);
  const auto b = PasswordHash::make("giong-nhau", 1000);
  EXPECT_NE(a.saltHex, b.saltHex);
  EXPECT_NE(a.hashHex, b.hashHex);
  EXPECT_TRUE(a.matches("giong-nhau"));
  PasswordHash damaged = a;
  damaged.hashHex = "zz";
  EXPECT_FALSE(damaged.matches("giong-nhau"));
}

TEST(AtomicFileTest, ReplacesWholeAndReportsFailure) {
  const auto dir = test::freshDataDir("atomic");
  writeFileAtomically(dir / "f", "one");
  writeFileAtomically(dir / "f", "two");
  EXPECT_EQ(contents(dir / "f"), "two");
  EXPECT_THROW(writeFileAtomically(dir / "missing" / "f", "x"), std::runtime_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kvo::server
