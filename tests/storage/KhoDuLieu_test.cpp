/*
 * Checks the record store against a real temporary directory: how keys become file names, how
 * records are written, read and deleted, and how old hex preferences move into files. Most tests
 * look at a result from two sides, through the store and through the file system or the
 * preferences. Failures are provoked by putting the wrong kind of file in the way, and are then
 * expected as a return value and a log line. Where the change flag is checked, it has to be
 * cleared by upkeep before the next operation can show that it sets it.
 */
#include "storage/KhoDuLieu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "storage/support/StoreFixture.h"

namespace kvo {
namespace {

using testing::StoreFixture;

ByteArray bytesOf(std::string_view s) { return ByteArray(s.begin(), s.end()); }

// Reads past the store, so a test sees what is really on disk.
ByteArray fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return ByteArray(std::istreambuf_iterator<char>(in), {});
}

TEST(KhoDuLieuNames, KnownHashes) {
  EXPECT_EQ(KhoDuLieu::TenTep("accTab1"), "accTab1-1f09f6c8");
  EXPECT_EQ(KhoDuLieu::TenTep("new logoTab1"), "new_logoTab1-5b7b4366");
  // An empty key has an empty stem, and its name is only the dash and the hash.
  EXPECT_EQ(KhoDuLieu::TenTep(""), "-811c9dc5");
  EXPECT_EQ(KhoDuLieu::Bam(""), 0x811c9dc5u);
}

TEST(KhoDuLieuNames, KeptCharactersAndLength) {
  // The stem is cut at 96 characters; the "tail" added below may change only the hash.
  const std::string long96(96, 'a');
  const struct {
    std::string key;
    std::string stem;  // the file name before "-" and the hash
  } cases[] = {
      {"A-z.0_9 /", "A-z.0_9__"},
      {"Tiếng", "Ti_ng"},  // one UTF-16 unit, one "_"
      {"x😀", "x__"},      // a surrogate pair is two units
      {long96 + "tail", long96},
  };
  for (const auto& c : cases) {
    const std::string name = KhoDuLieu::TenTep(c.key);
    // The 9 are the dash and eight hex digits.
    ASSERT_EQ(name.size(), c.stem.size() + 9) << c.key;
    EXPECT_EQ(name.substr(0, c.stem.size() + 1), c.stem + "-") << c.key;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", c.stem.size() + 1), std::string::npos);
  }
}

TEST(KhoDuLieuNames, HashKeepsApartWhatTheNameMerges) {
  // The space becomes "_", so both keys have the same stem and only the hash keeps their files
  // apart.
  EXPECT_NE(KhoDuLieu::TenTep("new logo"), KhoDuLieu::TenTep("new_logo"));
  const std::string shared(100, 'k');
  EXPECT_NE(KhoDuLieu::TenTep(shared + "1"), KhoDuLieu::TenTep(shared + "2"));
  EXPECT_EQ(KhoDuLieu::TenTep(shared + "1").substr(0, 96), KhoDuLieu::TenTep(shared + "2").substr(0, 96));
}

// Pairs of digits become signed bytes, so "Ff" gives -1. A lone "7" holds no full pair and gives
// an empty array, while an empty or invalid text gives no value at all.
TEST(KhoDuLieuTuHex, Cases) {
  const struct {
    std::string hex;
    OptionalBytes bytes;
  } cases[] = {
      {"", std::nullopt},
      {"0aFf", ByteArray{0x0A, -1}},
      {"0aF", ByteArray{0x0A}},  // odd last character dropped
      {"7", ByteArray{}},
      {"80017F", ByteArray{-128, 1, 127}},
      {"zz", std::nullopt},
      {"0g", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(KhoDuLieu::TuHex(c.hex), c.bytes) << '"' << c.hex << '"';
}

class KhoDuLieuTest : public StoreFixture {};

TEST_F(KhoDuLieuTest, WriteReadReplaceDelete) {
  EXPECT_FALSE(kho->Doc("a"));
  ASSERT_TRUE(kho->Ghi("a", bytesOf("first value")));
  EXPECT_EQ(kho->Doc("a"), bytesOf("first value"));
  ASSERT_TRUE(kho->Ghi("a", bytesOf("2")));
  EXPECT_EQ(kho->Doc("a"), bytesOf("2"));
  // The file holds exactly the record's bytes.
  EXPECT_EQ(fileBytes(kho->DuongDan("a")), bytesOf("2"));
  EXPECT_TRUE(kho->Xoa("a"));
  EXPECT_FALSE(kho->Doc("a"));
  EXPECT_TRUE(kho->Xoa("a"));  // nothing to delete is no failure
  // Reading or deleting an absent record is normal and must not be logged.
  EXPECT_TRUE(logs->lines().empty());
}

TEST_F(KhoDuLieuTest, WrittenFilesArePrivateAndNoTempRemains) {
  ASSERT_TRUE(kho->Ghi("acc", bytesOf("x")));
  struct stat info {};
  ASSERT_EQ(::stat(kho->DuongDan("acc").c_str(), &info), 0);
  // The mask removes the file type bits; what remains is read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(testing::filesIn(kho->ThuMuc()).size(), 1u);
}

TEST_F(KhoDuLieuTest, EmptyRecordReadsAsAbsent) {
  ASSERT_TRUE(kho->Ghi("e", ByteArray{}));
  EXPECT_TRUE(std::filesystem::exists(kho->DuongDan("e")));
  // If the read fell back to the preference, "41" would come back as the letter A and an emptied
  // record would regain an old value.
  prefs->values["e"] = "41";  // an empty file is the answer; no migration
  EXPECT_FALSE(kho->Doc("e"));
  EXPECT_TRUE(prefs->values.count("e"));
}

TEST_F(KhoDuLieuTest, ChangeFlagSetByWritesAndClearedByUpkeep) {
  EXPECT_FALSE(kho->canDongBo);
  kho->Ghi("a", bytesOf("1"));
  EXPECT_TRUE(kho->canDongBo);
  kho->DongBoNeuCan();
  EXPECT_FALSE(kho->canDongBo);
  kho->Xoa("a");
  EXPECT_TRUE(kho->canDongBo);
  // Clears the flag again, so that the wipe below has to set it by itself.
  kho->DongBoNeuCan();
  kho->XoaHet();
  EXPECT_TRUE(kho->canDongBo);
}

TEST_F(KhoDuLieuTest, HexPreferenceMigratesOnce) {
  prefs->values["svselectTab1"] = "03";
  prefs->values["oddTab1"] = "414";
  prefs->values["emptyTab1"] = "";
  // This one read decodes "03", writes the file and then drops the preference.
  EXPECT_EQ(kho->Doc("svselectTab1"), ByteArray{3});
  EXPECT_FALSE(prefs->values.count("svselectTab1"));
  EXPECT_EQ(fileBytes(kho->DuongDan("svselectTab1")), ByteArray{3});
  EXPECT_EQ(kho->Doc("svselectTab1"), ByteArray{3});  // now from the file

  // "414" has an odd last digit, which is dropped; 41 is the letter A.
  EXPECT_EQ(kho->Doc("oddTab1"), bytesOf("A"));
  // An empty preference decodes to nothing, so there is nothing to move: it stays and no file is
  // made.
  EXPECT_FALSE(kho->Doc("emptyTab1"));
  EXPECT_TRUE(prefs->values.count("emptyTab1"));
  EXPECT_FALSE(std::filesystem::exists(kho->DuongDan("emptyTab1")));
}

TEST_F(KhoDuLieuTest, FailedMigrationKeepsThePreference) {
  prefs->values["k"] = "0102";
  std::filesystem::remove_all(kho->ThuMuc());
  // A plain file where the directory should be makes writes fail whatever rights the user running
  // the test has.
  std::ofstream(kho->ThuMuc()) << "not a dir";  // every write now fails
  // The value is still returned although it could not be saved, and the preference stays because
  // it is the only copy.
  EXPECT_EQ(kho->Doc("k"), (ByteArray{1, 2}));
  EXPECT_TRUE(prefs->values.count("k"));
  EXPECT_EQ(logs->count("KhoDuLieu.Ghi loi cho k: "), 1);
}

TEST_F(KhoDuLieuTest, FailuresAreLoggedAndReportedNeverThrown) {
  std::filesystem::remove_all(kho->ThuMuc());
  std::ofstream(kho->ThuMuc()) << "not a dir";
  EXPECT_FALSE(kho->Ghi("a", bytesOf("1")));
  EXPECT_EQ(logs->count("KhoDuLieu.Ghi loi cho a: cannot create "), 1);
  EXPECT_FALSE(kho->Doc("a"));
  EXPECT_EQ(logs->count("KhoDuLieu.Doc file loi cho a: "), 1);
  EXPECT_FALSE(kho->Xoa("a"));
  EXPECT_EQ(logs->count("KhoDuLieu.Xoa loi cho a: "), 1);

  // A directory below a plain file cannot be created, so opening this store has to fail without
  // throwing.
  auto fresh = std::make_shared<KhoDuLieu>(kho->ThuMuc() / "below", prefs, keys);
  fresh->KhoiTao();
  EXPECT_EQ(logs->count("KhoDuLieu.KhoiTao loi: "), 1);
}

TEST_F(KhoDuLieuTest, DirectoryInPlaceOfRecordIsAReadError) {
  // Something exists at the record's path but cannot be read as a file. Unlike an absent record,
  // this is logged.
  std::filesystem::create_directories(kho->DuongDan("d"));
  EXPECT_FALSE(kho->Doc("d"));
  EXPECT_EQ(logs->count("KhoDuLieu.Doc file loi cho d: "), 1);
  EXPECT_FALSE(kho->Ghi("d", bytesOf("1")));
}

TEST_F(KhoDuLieuTest, WipeEmptiesDirectoryAndPreferences) {
  kho->Ghi("aTab1", bytesOf("1"));
  kho->Ghi("aTab2", bytesOf("2"));
  // This preference is not a variant's record; the wipe takes it as well.
  prefs->values["kvo_giao_thuc_mang"] = "1";
  EXPECT_TRUE(kho->XoaHet());
  EXPECT_TRUE(std::filesystem::is_directory(kho->ThuMuc()));
  EXPECT_TRUE(std::filesystem::is_empty(kho->ThuMuc()));
  EXPECT_TRUE(prefs->values.empty());
  EXPECT_FALSE(kho->Doc("aTab1"));
}

TEST_F(KhoDuLieuTest, DeleteAlsoRemovesThePreferenceCopy) {
  prefs->values["old"] = "0102";
  EXPECT_TRUE(kho->Xoa("old"));
  // If the copy stayed, the next read would migrate it and bring the deleted record back.
  EXPECT_FALSE(prefs->values.count("old"));
  EXPECT_FALSE(kho->Doc("old"));
}

TEST_F(KhoDuLieuTest, OpeningRemovesStrayTempFiles) {
  kho->Ghi("keep", bytesOf("1"));
  // Imitates a write cut off halfway: a temp file named after the record's file. Opening must
  // remove it and leave the finished record alone.
  std::ofstream(kho->ThuMuc() / (KhoDuLieu::TenTep("keep") + ".tmp")) << "half";
  auto again = reopen();
  again->KhoiTao();
  const auto files = testing::filesIn(again->ThuMuc());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(again->Doc("keep"), bytesOf("1"));
}

TEST(KhoDuLieuShared, OneStorePerDataDir) {
  const auto dir = testing::makeTempDir("shared");
  auto a = KhoDuLieu::forDataDir(dir, nullptr);
  // The same directory written in another way must still lead to the same store.
  auto b = KhoDuLieu::forDataDir(dir / "." , nullptr);
  auto other = KhoDuLieu::forDataDir(dir / "other", nullptr);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), other.get());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kvo
