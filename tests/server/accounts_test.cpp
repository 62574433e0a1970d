// Accounts and characters in the account database: what was confirmed is there after a
// restart, passwords only as salted hashes, an old accounts.json imported once and kept, a
// change that cannot be written undone and reported, and the throttle of failed logins.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "AccountBackend.h"
#include "AccountImport.h"
#include "AtomicFile.h"
#include "LoginThrottle.h"
#include "Quest.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"

namespace kvo::server {
namespace {

// Binary mode keeps the bytes exact for comparing files. A file that cannot be opened reads as an
// empty string, so a search in it finds nothing.
std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The values go in by position, so they must follow the field order of CharacterRecord. x starts
// at 300, so a test that later reads back another value knows that its own change was stored.
CharacterRecord character(const std::string& name, int16_t x = 300) { return CharacterRecord{0, name, 1, 2, 11, 21, 22, x, 240, 5, {}}; }

// A character in the middle of play: dead, with a bag, shortcuts and a fighting mode.
CharacterPlay playing() {
  CharacterPlay p;
  p.begun = true;
  p.hp = 0;
  p.mp = 42;
  p.potential = 7;
  p.raised = {100, 0, 20, 0, 1};
  // Past 32 bits (4,294,967,295 is the largest unsigned value there), so a narrower column or cast
  // on the way to disk would show in the comparison.
  p.gold = 60'000'000'001;
  p.gems = 3;
  // The bag must have its slots before any is assigned by index. Slots 0 and 1 stay at their
  // default, so the round trip also covers empty places before filled ones.
  p.bag.resize(CharacterPlay::BAG_SLOTS);
  p.bag[2] = {8, 4};
  p.bag[3] = {0, 1, 5};  // crystal stars
  p.keySkills = {3, -1, 4};
  p.skill = 4;
  p.pkType = 5;
  p.task = {0, 2, 1};
  p.friends = {7, 9};
  return p;
}

// Each test gets its own data directory, and a restart is played by destroying one backend and
// calling open() again on that directory. The backends are locals of the test bodies, so they are
// gone before the destructor removes the files.
class AccountDbTest : public ::testing::Test {
 protected:
  ~AccountDbTest() override { std::filesystem::remove_all(dir); }
  // The cap is written into the shared config on every call, so a plain open() after open(12) goes
  // back to 0 instead of inheriting the 12.
  std::unique_ptr<AccountBackend> open(int64_t maxPages = 0) {
    config.accountDbMaxPages = maxPages;
    return std::make_unique<AccountBackend>(test::inStep(config), log);
  }
  // Records what `done` said.
  static AccountStore::Done into(std::optional<bool>& out) {
    // The callback holds a reference, so `out` has to live until the callback has run. An empty
    // optional means no answer yet, which is different from false, a write that was refused. The
    // tests call settle() before they read it.
    return [&out](bool durable) { out = durable; };
  }

  std::filesystem::path dir = test::freshDataDir("accountdb");
  // Built from dir, so it has to stay declared after it: members are initialised in declaration
  // order.
  ServerConfig config = test::testConfig(dir);
  ServerLog log{LogLevel::Error};
};

TEST_F(AccountDbTest, ConfirmedChangesOutliveTheServerWithoutPasswords) {
  std::string guestName;
  int32_t id = 0;
  {
    auto b = open();
    std::optional<bool> created, added, guest;
    // The name is registered in mixed case, and the lookups below use other spellings, so they
    // pass only if case is ignored.
    Account& a = b->store().create("Ten@Mail.vn", PasswordHash::make("bi-mat-lam", 1000), into(created));
    EXPECT_TRUE(a.pending) << "not confirmed before it is on disk";
    // The duplicate is refused by an exception at once, even though the first registration is
    // still waiting to be written.
    EXPECT_THROW(b->store().create("ten@mail.VN", {}, [](bool) {}), std::invalid_argument);
    b->settle();
    ASSERT_EQ(created, true);
    EXPECT_FALSE(a.pending);
    // The id is taken from the returned record straight away, before the write is confirmed. The
    // pointer is null when no id can be given out, as the import test below shows.
    id = b->store().addCharacter(a, character("Người Một"), into(added))->id;
    EXPECT_TRUE(b->store().characterPending(id));
    guestName = b->store().createGuest(into(guest)).name;
    b->settle();
    EXPECT_EQ(added, true);
    EXPECT_EQ(guest, true);
    // The record is edited in place after it was confirmed, then characterChanged() reports the
    // edit and flush() writes it. The 777 and the play state can only come back through this
    // second write.
    b->store().character(id)->x = 777;
    b->store().character(id)->play = playing();
    b->store().characterChanged(id);
    EXPECT_TRUE(b->store().flush());
  }
  EXPECT_EQ(contents(dir / "accounts.db").find("bi-mat-lam"), std::string::npos);
  // SQLite keeps recent writes in the -wal file next to the database, so a password could sit
  // there without being in the main file.
  EXPECT_EQ(contents(dir / "accounts.db-wal").find("bi-mat-lam"), std::string::npos);

  auto back = open();
  Account* a = back->store().find("TEN@mail.vn");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->password.matches("bi-mat-lam"));
  // One letter differs from the real password, so a match that ignored its argument would be
  // caught.
  EXPECT_FALSE(a->password.matches("bi-mat-lan"));
  // Fatal on a mismatch, because the lines below dereference the character with this id.
  ASSERT_EQ(a->characters, std::vector<int32_t>{id});
  EXPECT_EQ(back->store().character(id)->name, "Người Một");
  EXPECT_EQ(back->store().character(id)->x, 777) << "the position written at the stop";
  EXPECT_EQ(back->store().character(id)->play, playing()) << "the fighting state travels with the character";
  // Needs case folding beyond ASCII: ư, ờ and ộ have to match Ư, Ờ and Ộ.
  EXPECT_TRUE(back->store().characterNameTaken("NGƯỜI MỘT"));
  Account* guest = back->store().find(guestName);
  ASSERT_NE(guest, nullptr);
  EXPECT_TRUE(guest->guest);
  // The registered account and the guest. The refused duplicate must not have left a third.
  EXPECT_EQ(back->store().accountCount(), 2u);
}

TEST(CharacterPlayTest, AStateOutOfShapeIsRefusedNotGuessed) {
  // Rows often come in pairs around a limit: 7 as the third bag value is read and 8 is refused,
  // five raised values are read and two are not. A complaint has to name the field at fault, so a
  // new check in playFromJson needs its exact message here.
  const struct {
    const char* play;
    const char* complaint;  // nullptr: read
  } cases[] = {
      {R"({})", nullptr},  // a record from before: defaults
      {R"({"hp": 5, "bag": [[8, 2], [-1, 0]]})", nullptr},
      {R"({"hp": -1})", "play.hp out of range"},
      {R"({"hp": "many"})", "play.hp is not an integer"},
      {R"({"bag": [[8]]})", "play.bag slot is not [template, quantity]"},
      {R"({"bag": [[8, -2]]})", "play.bag slot out of range"},
      {R"({"bag": [[0, 1, 7]]})", nullptr},  // an item with crystal stars
      {R"({"bag": [[0, 1, 8]]})", "play.bag slot out of range"},
      {R"({"bag": [[0, 1, 2, 3]]})", "play.bag slot is not [template, quantity]"},
      {R"({"keys": [1, 200]})", "play.keys holds a bad template id"},
      {R"({"pk": 9})", "play.pk out of range"},
      {R"({"raised": [100, 0, 20, 0, 1]})", nullptr},
      {R"({"raised": [1, 2]})", "play.raised is not five values"},
      {R"({"raised": [1, 2, 3, -4, 5]})", "play.raised holds a bad value"},
      {R"({"task": {"id": 0, "step": 3, "count": 2}, "friends": [4, 5]})", nullptr},
      {R"({"task": [0, 3]})", "play.task is not an object"},
      {R"({"task": {"step": -1}})", "play.task.step out of range"},
      {R"({"friends": [0]})", "play.friends holds a bad character id"},
      {R"({"friends": 3})", "play.friends is not a friend list"},
      {R"({"intrinsic": {"choice": 2, "value": 9}, "companion": {"name": "Sóc", "power": 5, "training": true}})", nullptr},
      {R"({"intrinsic": {"choice": -2}})", "play.intrinsic.choice out of range"},
      {R"({"companion": {"power": -5}})", "play.companion.power out of range"},
      {R"({"companion": {"name": ""}})", "play.companion.name is not a name"},
      {R"({"companion": {"training": 1}})", "play.companion.training is not true or false"},
      {R"([])", "play is not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.play);
    const auto j = nlohmann::json::parse(c.play);
    // A row without a complaint only has to be read; the resulting values are not looked at here.
    if (!c.complaint) {
      EXPECT_NO_THROW(playFromJson(j));
      continue;
    }
    // Only std::runtime_error is caught. The JSON library's own exceptions do not derive from it,
    // so one that playFromJson let through would escape and fail the test instead of passing as a
    // refusal.
    try {
      playFromJson(j);
      // Not fatal, so the remaining rows still run.
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.complaint);
    }
  }
  // The default depends on `begun`: a character already in play but without a task is put at the
  // step where the entrances are open, not at the beginning.
  EXPECT_EQ(playFromJson(nlohmann::json::parse(R"({"begun": true})")).task.step, quest::ENTRANCES_OPEN_STEP)
      << "a character from before quests is past the newcomers' quest";
  const auto bag = playFromJson(nlohmann::json::parse(R"({"begun": true, "bag": [[12, 3]]})")).bag;
  // One stored pair has to grow to BAG_SLOTS entries. The check is fatal because bag[0] is read
  // next.
  ASSERT_EQ(bag.size(), CharacterPlay::BAG_SLOTS) << "a short bag keeps its slots";
  EXPECT_EQ(bag[0], (BagItem{12, 3}));
}

TEST_F(AccountDbTest, GuestNamesCarry128RandomBits) {
  auto b = open();
  const std::string name = b->store().createGuest([](bool) {}).name;
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  ASSERT_EQ(name.rfind("khach", 0), 0u) << name;
  // Each base-32 letter carries 5 bits: 25 letters hold only 125, so 128 bits need 26. With the
  // five letters of the prefix the name is 31 long.
  EXPECT_EQ(name.size(), 5u + 26u) << "26 base-32 letters: 128 bits";
  EXPECT_LE(name.size(), 64u);
  EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz234567", 5), std::string::npos) << name;
  EXPECT_NE(b->store().createGuest([](bool) {}).name, name);
}

TEST_F(AccountDbTest, AWriteThatFailsIsUndoneReportedOnceAndFailsTheStop) {
  // A cap this low makes writes fail after a limited number of rows, without a full disk.
  auto b = open(/*maxPages=*/12);
  std::vector<std::string> errors;
  // Only error lines are kept, so the count below is not disturbed by other output.
  log.setSink([&](std::string_view line) {
    if (line.find("ERROR") != std::string_view::npos) errors.emplace_back(line);
  });
  // Fill the database to its cap; from then on every registration is refused, none kept.
  const std::string longName(60, 'x');
  int refused = 0, kept = 0;
  // Stops after 20 refusals. The 300 only bounds the loop in case the cap never takes effect,
  // which the check after it reports.
  for (int i = 0; i < 300 && refused < 20; ++i) {
    const std::string name = std::to_string(i) + longName;
    std::optional<bool> durable;
    b->store().create(name, PasswordHash::make("p", 1), into(durable));
    // Settling after each registration ties every outcome to its own name and gives the store a
    // chance to log each failure separately.
    b->settle();
    ASSERT_TRUE(durable.has_value());
    if (*durable) {
      ++kept;
      continue;
    }
    ++refused;
    // The account was visible in memory from create() on, so a failed write has to take it out
    // again.
    EXPECT_EQ(b->store().find(name), nullptr) << "a refused registration stays in memory";
  }
  ASSERT_EQ(refused, 20) << "the cap was never reached";
  EXPECT_FALSE(b->store().healthy());
  // Twenty refusals, one line: the error is logged when the store turns unhealthy and not again
  // while it stays so.
  ASSERT_EQ(errors.size(), 1u) << "one line per change of state, not one per failure";
  EXPECT_NE(errors[0].find("full"), std::string::npos) << errors[0];

  // Characters fill what room is left; the first one refused is undone.
  Account* first = b->store().find("0" + longName);
  ASSERT_NE(first, nullptr);
  // Starts as true so that the loop is entered; the first refused write sets it to false and ends
  // the loop.
  std::optional<bool> added = true;
  // Declared outside the loop because the name of the refused character is needed after it.
  std::string name;
  for (int i = 0; i < 300 && *added; ++i) {
    name = "Người " + std::to_string(i);
    // The pointer is not null even for the character whose write will fail. That failure arrives
    // later, through the callback.
    ASSERT_NE(b->store().addCharacter(*first, character(name), into(added)), nullptr);
    b->settle();
  }
  // Were all 300 characters to fit, this would still be true and the undo would not have been
  // tested.
  ASSERT_EQ(added, false);
  EXPECT_FALSE(b->store().characterNameTaken(name)) << "a character that was not saved is gone";
  // Counted after the undo, so it should equal what a restart finds on disk.
  const size_t characters = first->characters.size();
  ASSERT_GT(characters, 0u);
  // Records that grow past the room left cannot be written: the stop fails.
  for (int32_t id : first->characters) {
    b->store().character(id)->power = std::numeric_limits<int64_t>::max();
    b->store().characterChanged(id);
  }
  EXPECT_FALSE(b->store().flush());

  // The first backend has to let go of the database before a second one opens the same file.
  b.reset();
  auto back = open();
  // Compared with the number of true callbacks: a confirmed account that is missing or a refused
  // one that was stored would both break it.
  EXPECT_EQ(back->store().accountCount(), static_cast<size_t>(kept)) << "exactly the confirmed ones";
  EXPECT_EQ(back->store().find("0" + longName)->characters.size(), characters);
}

TEST_F(AccountDbTest, AnUpgradeThatFailsGivesTheGuestBack) {
  auto b = open(12);
  Account& guest = b->store().createGuest([](bool) {});
  // Copied, because the upgrade gives the account a new name and the old one is needed to check
  // the way back.
  const std::string guestName = guest.name;
  b->settle();
  // Accounts are added until one write fails, so that the upgrade below meets a database with no
  // room. The guest was settled first and is safely on disk by then.
  for (int i = 0; b->store().healthy() && i < 300; ++i) {
    b->store().create(std::to_string(i) + std::string(60, 'y'), {}, [](bool) {});
    b->settle();
  }
  ASSERT_FALSE(b->store().healthy());
  std::optional<bool> durable;
  b->store().upgradeGuest(guest, "moi@mail.vn", PasswordHash::make("p", 1), into(durable));
  b->settle();
  EXPECT_EQ(durable, false);
  EXPECT_EQ(b->store().find("moi@mail.vn"), nullptr);
  // Compares addresses: the same object is found under its old name again, so references held by
  // others stay good after the failed upgrade.
  ASSERT_EQ(b->store().find(guestName), &guest);
  EXPECT_TRUE(guest.guest);
  EXPECT_TRUE(guest.password.empty());
}

TEST_F(AccountDbTest, AnOldAccountFileIsImportedOnceAndKept) {
  // The only character has the largest 32-bit id, and the next id is the same number, so no id is
  // left to hand out. The first account also lists 99, which no character in the file has.
  const std::string old = R"({"format": 1, "nextCharacterId": 2147483647,
    "accounts": [
      {"name": "cu@mail.vn", "guest": false, "characters": [2147483647, 99],
       "password": {"salt": "00", "hash": "11", "iterations": 1000}},
      {"name": "khach0123456789", "guest": true, "characters": []}],
    "characters": [{"id": 2147483647, "name": "Người Cũ", "gender": 2, "head": 1, "body": 2, "leg": 3,
                    "map": 5, "x": 10, "y": 20}]})";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // open() reads it.
  std::ofstream(dir / "accounts.json") << old;
  {
    auto b = open();
    Account* a = b->store().find("cu@mail.vn");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->password.iterations, 1000);
    ASSERT_EQ(a->characters, std::vector<int32_t>{2147483647}) << "an id naming no character is dropped";
    EXPECT_EQ(b->store().character(2147483647)->mapId, 5);
    // The largest id is taken: a new character is refused instead of overflowing.
    EXPECT_EQ(b->store().addCharacter(*a, character("Người Mới"), [](bool) {}), nullptr);
    EXPECT_TRUE(b->store().find("khach0123456789")->guest);
  }
  // The import renames the file instead of leaving it, and the next check compares the backup byte
  // for byte.
  EXPECT_FALSE(std::filesystem::exists(dir / "accounts.json"));
  EXPECT_EQ(contents(dir / "accounts.json.imported"), old) << "the backup is the file as it was";

  // Put back, the file is not imported a second time (the database stays as it is).
  std::filesystem::copy_file(dir / "accounts.json.imported", dir / "accounts.json");
  auto again = open();
  EXPECT_EQ(again->store().accountCount(), 2u);
}

TEST_F(AccountDbTest, ADamagedAccountFileStopsTheStartAndStays) {
  std::ofstream(dir / "accounts.json") << "{ not json";
  // The start fails as a whole. Starting with an empty database would look to players as if their
  // accounts were gone.
  EXPECT_THROW(open(), std::runtime_error);
  EXPECT_EQ(contents(dir / "accounts.json"), "{ not json");
}

TEST(AccountImportTest, RefusesFilesThatDoNotFitTogether) {
  // Wraps the two lists in an otherwise valid file, so a row can concentrate on its one defect.
  const auto file = [](const std::string& accounts, const std::string& characters) {
    return R"({"accounts": [)" + accounts + R"(], "characters": [)" + characters + "]}";
  };
  // All fields but the id, which each row puts in front.
  const std::string ch = R"("name": "Người", "gender": 0, "head": 1, "body": 2, "leg": 3, "map": 1, "x": 1, "y": 1)";
  // The numbers sit just outside their types: 2147483648 is one more than an int32_t holds, and
  // 40000 is above the 32767 of an int16_t. The last row has a huge iteration count, which would
  // make each password check very slow.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not an object", "[]"},
      {"no accounts", R"({"characters": []})"},
      {"a float id", file("", R"({"id": 1.5, )" + ch + "}")},
      {"an id past 32 bits", file("", R"({"id": 2147483648, )" + ch + "}")},
      {"id 0", file("", R"({"id": 0, )" + ch + "}")},
      {"a position past 16 bits", file("", R"({"id": 1, "name": "N", "gender": 0, "head": 1, "body": 2, "leg": 3, "map": 1, "x": 40000, "y": 1})")},
      {"a huge float", file("", R"({"id": 1, "name": "N", "gender": 0, "head": 1e300, "body": 2, "leg": 3, "map": 1, "x": 1, "y": 1})")},
      {"a repeated id", file("", R"({"id": 1, )" + ch + R"(}, {"id": 1, )" + ch + "}")},
      {"a repeated name", file(R"({"name": "A@b.vn", "characters": []}, {"name": "a@B.vn", "characters": []})", "")},
      {"a name that is no text", file(R"({"name": 5, "characters": []})", "")},
      {"slow hashes", file(R"({"name": "a", "characters": [], "password": {"salt": "", "hash": "", "iterations": 2147483647}})", "")},
  };
  for (const auto& c : cases) EXPECT_THROW(parseAccountsJson(c.text), std::runtime_error) << c.what;
  // A character list with a repeated, a negative and an unknown id is no reason to refuse the
  // file, unlike a repeated id among the characters themselves.
  EXPECT_NO_THROW(parseAccountsJson(file(R"({"name": "a", "characters": [1, 1, -5, 7]})", R"({"id": 1, )" + ch + "}")));
}

TEST(LoginThrottleTest, FailuresCostGrowingDelaysPerAccountAndAddress) {
  LoginThrottleRules rules;
  rules.freeFailures = 2;
  rules.firstDelayMs = 100;
  rules.maxDelayMs = 1000;
  rules.forgetAfterMs = 60000;
  rules.maxTracked = 3;
  LoginThrottle t(rules);
  // Time is passed in by hand, so the delays are checked exactly and without waiting.
  int64_t now = 0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t.bookAnswer("an", "1.2.3.4", now), now) << "the first failures cost nothing";
    t.failed("an", "1.2.3.4", now);
  }
  EXPECT_EQ(t.bookAnswer("an", "1.2.3.4", now), now);
  t.failed("an", "1.2.3.4", now);  // the third: from now on each waits
  // The wait doubles with each further failure up to maxDelayMs: after 800 would come 1600, which
  // is held at 1000.
  const int64_t delays[] = {100, 200, 400, 800, 1000, 1000};
  for (int64_t delay : delays) {
    const int64_t at = t.bookAnswer("an", "1.2.3.4", now);
    EXPECT_EQ(at, now + delay);
    // The clock moves to the moment the answer is due, so the next failure is counted from there.
    now = at;
    t.failed("an", "1.2.3.4", now);
  }
  // Another account from the same address waits its turn too, and so do two attempts at once.
  const int64_t first = t.bookAnswer("binh", "1.2.3.4", now);
  // The account "binh" has no failures, so this wait comes from the address alone.
  EXPECT_GT(first, now);
  EXPECT_GT(t.bookAnswer("chi", "1.2.3.4", now), first) << "concurrent attempts take turns";
  // Another address on the throttled account waits; a fresh address and account do not.
  EXPECT_GT(t.bookAnswer("an", "5.6.7.8", now), now);
  // The throttled account was just booked from this address and had to wait, yet that booking does
  // not slow down others there.
  EXPECT_EQ(t.bookAnswer("dung", "5.6.7.8", now), now);
  // A success frees the account, not the address.
  t.succeeded("an");
  EXPECT_EQ(t.bookAnswer("an", "9.9.9.9", now + 5000), now + 5000);
  // A quiet spell forgets; the memory is bounded.
  for (int i = 0; i < 10; ++i) t.failed("name" + std::to_string(i), "10.0.0." + std::to_string(i), now);
  t.prune(now);
  // Ten names and ten addresses were added. The bound is twice maxTracked: three accounts and
  // three addresses.
  EXPECT_LE(t.tracked(), 6u);
  // 120000 ms is past forgetAfterMs, so every entry is old enough to go.
  t.prune(now + 120000);
  EXPECT_EQ(t.tracked(), 0u);
}

TEST(AtomicFileTest, ReplacesWholeAndReportsFailure) {
  const auto dir = test::freshDataDir("atomic");
  writeFileAtomically(dir / "f", "one");
  writeFileAtomically(dir / "f", "two");
  EXPECT_EQ(contents(dir / "f"), "two");
  // The parent directory is not created on the way; its absence is reported as an error.
  EXPECT_THROW(writeFileAtomically(dir / "missing" / "f", "x"), std::runtime_error);
  std::filesystem::remove_all(dir);
}

TEST(PasswordHashTest, SameAccountsSaltedDifferently) {
  const auto a = PasswordHash::make("giong-nhau", 1000);
  const auto b = PasswordHash::make("giong-nhau", 1000);
  EXPECT_NE(a.saltHex, b.saltHex);
  EXPECT_NE(a.hashHex, b.hashHex);
  EXPECT_TRUE(a.matches("giong-nhau"));
  PasswordHash damaged = a;
  // Not hexadecimal: a damaged stored hash has to count as a wrong password, not throw in the
  // middle of a login.
  damaged.hashHex = "zz";
  EXPECT_FALSE(damaged.matches("giong-nhau"));
}

}  // namespace
}  // namespace kvo::server
